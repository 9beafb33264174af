"""A private X display for the native program's end-to-end tests: an Xvfb on the first free display
from :120 up, windows the test makes itself (through libX11), screenshots of a window, and the
programs a test starts, each stopped by its pid when the session ends.

    with XSession() as x:
        win = x.make_window(320, 240)
        prog = x.start([VELMORA, "-window-id", hex(win)])
        picture = x.screenshot(win)

Run a script's tests with run_tests(globals()): every test_* function (or those named on the
command line), each making the sessions it needs; exit status 1 when any failed. The checks, the
runner and stopping by pid come from tests/support/testkit.py."""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile

# The shared part of the harnesses, beside this folder (also on PYTHONPATH when CTest runs a test).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import testkit  # noqa: E402
from testkit import (TestFailure, check, check_equal, pid_alive, process_state,  # noqa: E402,F401
                     run_tests, stop_pid, wait_until)

VELMORA = os.environ.get("VELMORA_BIN", "")
STILL = os.environ.get("VELMORA_STILL", "")
ROUND_TRIPS = os.environ.get("VELMORA_ROUND_TRIPS", "")
FIRST_DISPLAY = 120


class Program:
    """A started process with its output in files, so that a full pipe never blocks it."""

    def __init__(self, args, env, folder, first_signal=signal.SIGKILL, started=None):
        """Starts args with env, its output in files of folder; or, given started (a process
        and the file its output goes to), takes on that process."""
        self.args = args
        self.first_signal = first_signal
        if started:
            self.proc, self.out_path = started
            self.err_path = self.out_path
        else:
            name = os.path.basename(args[0])
            self.out_path = tempfile.mktemp(prefix=name + "-", suffix=".out", dir=folder)
            self.err_path = self.out_path[:-4] + ".err"
            with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
                self.proc = subprocess.Popen(args, env=env, stdout=out, stderr=err,
                                             stdin=subprocess.DEVNULL)
        self.pid = self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{self.args[0]} still runs after {timeout} s")

    def stdout(self):
        with open(self.out_path, errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.err_path, errors="replace") as f:
            return f.read()

    def stop(self):
        stop_pid(self.proc, grace=5, first_signal=self.first_signal)


class _Xlib:
    """The few libX11 calls a test needs to own a window."""

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateWindow.restype = ctypes.c_ulong
        x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                                    ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        for name in ("XMapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x


class XSession:
    def __init__(self, size=(1024, 768), xvfb_args=()):
        self.size = size
        self.xvfb_args = list(xvfb_args)
        self.folder = tempfile.mkdtemp(prefix="velmora-x11-")
        self.programs = []
        self.xvfb = None
        self.display = None
        self.conn = None
        self.xlib = None

    # --- the display ---
    def __enter__(self):
        # A black root window, so that a picture drawn beside a window shows.
        self.xvfb, self.display = testkit.start_xvfb(
            self.size, FIRST_DISPLAY, FIRST_DISPLAY + 79, os.path.join(self.folder, "xvfb.log"),
            args=["-br", *self.xvfb_args])
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("XSCREENSAVER_WINDOW", None)
        return self

    def __exit__(self, *exc):
        for prog in self.programs:
            prog.stop()
            if exc[0] is not None:  # the test failed: what its programs said may tell why
                with open(prog.err_path, "rb") as err:
                    tail = err.read()[-600:].decode(errors="replace").strip()
                if tail:
                    print(f"{os.path.basename(prog.args[0])} stderr: {tail}")
        if self.conn:
            self.xlib.x.XCloseDisplay(self.conn)
        if self.xvfb:
            stop_pid(self.xvfb, grace=5)
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    # --- programs ---
    def start(self, args, extra_env=None, env=None, first_signal=signal.SIGKILL):
        """Starts a program, stopped when the session ends: by first_signal, then SIGKILL."""
        prog = Program(args, dict(env or self.env, **(extra_env or {})), self.folder, first_signal)
        self.programs.append(prog)
        return prog

    def start_x_server(self, args):
        """An X server shown on this display (args: its program and options, without a display
        number) on a free number above this one; returns (its display name, its Program), stopped
        when the session ends by SIGTERM, so that it takes its lock file with it."""
        own = int(self.display[1:])
        log_path = tempfile.mktemp(prefix=os.path.basename(args[0]) + "-", suffix=".log",
                                   dir=self.folder)
        proc, display = testkit.start_x_server(args, own + 1, own + 40, log_path, env=self.env)
        prog = Program(args, self.env, self.folder, signal.SIGTERM, started=(proc, log_path))
        self.programs.append(prog)
        return display, prog

    def preload(self, library):
        """LD_PRELOAD's value for a program of this session that loads `library`, from any path."""
        return testkit.preload_value(library, self.folder)

    def run(self, args, timeout=10, extra_env=None):
        result = subprocess.run(args, env=dict(self.env, **(extra_env or {})),
                                capture_output=True, timeout=timeout)
        return result

    # --- windows the test owns ---
    def _connection(self):
        if not self.conn:
            self.xlib = _Xlib()
            self.conn = self.xlib.x.XOpenDisplay(self.display.encode())
            check(self.conn, f"cannot open {self.display}")
        return self.conn

    def make_window(self, width, height, background=0xffffff):
        """A mapped top-level window at (0, 0) with a plain background (white unless told)."""
        conn = self._connection()
        x = self.xlib.x
        win = x.XCreateSimpleWindow(conn, x.XDefaultRootWindow(conn), 0, 0, width, height, 0, 0,
                                    background)
        x.XMapWindow(conn, win)
        x.XSync(conn, 0)
        return win

    def make_input_only_window(self, width, height):
        """A mapped top-level window at (0, 0) that takes input and shows nothing (InputOnly)."""
        conn = self._connection()
        x = self.xlib.x
        input_only = 2
        win = x.XCreateWindow(conn, x.XDefaultRootWindow(conn), 0, 0, width, height, 0, 0,
                              input_only, None, 0, None)
        x.XMapWindow(conn, win)
        x.XSync(conn, 0)
        return win

    def resize_window(self, win, width, height):
        self.xlib.x.XResizeWindow(self._connection(), win, width, height)
        self.xlib.x.XSync(self.conn, 0)

    def destroy_window(self, win):
        self.xlib.x.XDestroyWindow(self._connection(), win)
        self.xlib.x.XSync(self.conn, 0)

    def screenshot(self, win="root"):
        """The window's picture as an RGB image."""
        return testkit.screenshot(self.display, win if win == "root" else hex(win))


class OtherClient:
    """Another client of the session's display (round_trips.c), which times its round trips to
    the server:

        with OtherClient(x) as other:
            median, longest = other.round_trips(100, pause_us=2000)"""

    def __init__(self, x, program=None):
        self.proc = subprocess.Popen([program or ROUND_TRIPS], env=x.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        self.late = False

    def __enter__(self):
        check(self._line(10) == "ready", "the other client did not connect")
        return self

    def __exit__(self, *exc):
        stop_pid(self.proc, grace=5, first_signal=signal.SIGKILL)
        return False

    def _line(self, timeout):
        if not select.select([self.proc.stdout], [], [], timeout)[0]:
            return None
        return self.proc.stdout.readline().strip()

    def round_trips(self, count, pause_us=0, timeout=1.0):
        """The median and the longest of `count` round trips, `pause_us` apart, in seconds; None
        when they were not done within `timeout` seconds (the answer, once it comes, is read by
        the next call)."""
        if self.late:
            self.late = self._line(60) is None
        self.proc.stdin.write(f"{count} {pause_us}\n")
        self.proc.stdin.flush()
        line = self._line(timeout)
        self.late = line is None
        return None if line is None else tuple(int(us) / 1e6 for us in line.split())


# --- what the scene looks like ---
def brightness(pixel):
    return max(pixel)


def scene_picture_problems(img):
    """Why `img` is not a frame of the scene: the lit, coloured cluster in the middle and stars
    (bright points on black) away from it. An empty list when it is one."""
    w, h = img.size
    px = img.load()
    problems = []
    centre = [px[x, y] for x in range(w * 3 // 8, w * 5 // 8) for y in range(h * 3 // 8, h * 5 // 8)]
    lit = [p for p in centre if brightness(p) > 24]
    coloured = [p for p in lit if max(p) - min(p) > 8]
    if len(lit) < len(centre) // 10:
        problems.append(f"centre not lit: {len(lit)} of {len(centre)} pixels above 24")
    if len(coloured) < len(lit) // 10 or not coloured:
        problems.append(f"centre not coloured: {len(coloured)} coloured of {len(lit)} lit")
    # The outer band: mostly black, with scattered bright points.
    outer = [px[x, y] for x in range(0, w) for y in range(0, h)
             if x < w // 8 or x >= w * 7 // 8 or y < h // 8 or y >= h * 7 // 8]
    black = sum(1 for p in outer if brightness(p) < 16)
    stars = sum(1 for p in outer if brightness(p) > 60)
    if black < len(outer) * 8 // 10:
        problems.append(f"outer band not dark: {black} of {len(outer)} black")
    if stars < 10:
        problems.append(f"no stars away from the centre: {stars} bright pixels")
    return problems


def wait_scene(x, win, timeout=10):
    """The window's picture (or the whole screen's, for "root") once it is a frame of the
    scene; a failed check saying what was wrong with the last look otherwise."""
    last = []

    def shot():
        try:
            img = x.screenshot(win)
        except subprocess.CalledProcessError as e:  # not on the screen yet
            last[:] = [f"no screenshot: {e.stderr.decode(errors='replace').strip()}"]
            return None
        last[:] = scene_picture_problems(img)
        return None if last else img

    try:
        return wait_until(shot, timeout, "the scene")
    except TestFailure:
        raise TestFailure(f"no scene on {win}: {'; '.join(last)}") from None


def differing_pixels(a, b):
    return sum(1 for p, q in zip(a.getdata(), b.getdata()) if p != q)
