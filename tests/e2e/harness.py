"""End-to-end test harness: runs the Windows programs under Wine on the run's private display.

The environment (Xvfb display, Wine prefix, one long-lived Wine process) is brought up once per
CTest run by env_up.py and taken down by env_down.py; this module reads its state file and gives a
test what it needs: paths, program start and stop, the test driver, waits, screenshots, pixels.
See README.md beside this file for the API and the gotchas.
"""

import atexit
import contextlib
import json
import os
import signal
import subprocess
import sys
import time

# The shared part of the harnesses, beside this folder (also on PYTHONPATH when CTest runs a test).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import crashes  # noqa: E402
import testkit  # noqa: E402
from testkit import (TestFailure, check, check_equal, pid_alive, stop_pid,  # noqa: E402,F401
                     wait_until)

# ---- paths ----

STATE_DIR = os.path.abspath(os.environ.get("VELMORA_E2E_STATE_DIR", "e2e"))
STATE_FILE = os.path.join(STATE_DIR, "state.json")
PREFIX = os.path.join(STATE_DIR, "prefix")
DRIVE_C = os.path.join(PREFIX, "drive_c")
BIN = os.path.abspath(os.environ.get("VELMORA_WIN_BIN", "."))
DRIVER = os.path.join(BIN, "test_driver.exe")
LOCALE = os.environ.get("VELMORA_E2E_LOCALE", "ja_JP.UTF-8")

# Where the programs keep their settings, as a Linux path inside the prefix.
SETTINGS_DIR = os.path.join(DRIVE_C, "vorel_temp")
SETTINGS_FILE = os.path.join(SETTINGS_DIR, "Velmora.ini")

SCREEN_SIZE = (1280, 1024)

# Cores and backtraces of programs that died by a signal; no run cleans this folder.
CRASH_DIR = os.path.join(STATE_DIR, "crashes")

# Every process a test starts may leave a core (written in its current folder; see crashes.py).
crashes.allow_cores()


# ---- state of the run ----

def load_state():
    try:
        with open(STATE_FILE) as f:
            return json.load(f)
    except FileNotFoundError:
        raise TestFailure(f"no environment: {STATE_FILE} is missing (env_up.py has not run)")


def save_state(state):
    os.makedirs(STATE_DIR, exist_ok=True)
    tmp = STATE_FILE + ".tmp"
    with open(tmp, "w") as f:
        json.dump(state, f, indent=2)
    os.replace(tmp, STATE_FILE)


def record_pid(pid, what):
    """Notes a started process in the state file, so that env_down.py can stop it if a test did not."""
    state = load_state()
    state.setdefault("started", []).append({"pid": pid, "what": what})
    save_state(state)


def windows_path(linux_path):
    """The path as a Windows program under Wine sees it (Z: is the Linux root)."""
    absolute = os.path.abspath(linux_path)
    if absolute.startswith(DRIVE_C + os.sep):
        return "C:" + absolute[len(DRIVE_C):].replace("/", "\\")
    return "Z:" + absolute.replace("/", "\\")


def wine_env(locale=None, debug=None, extra=None, state=None):
    """Environment of a Wine process of this run. locale: e.g. "en_US.UTF-8" (default: the test's
    locale, ja_JP.UTF-8 unless the test asked for another); debug: a WINEDEBUG value."""
    state = state or load_state()
    env = dict(os.environ)
    for name in ("LANG", "LANGUAGE", "LC_CTYPE", "LC_MESSAGES"):
        env.pop(name, None)
    env.update({
        "DISPLAY": state.get("display", ""),
        "WINEPREFIX": PREFIX,
        "WINEARCH": "win64",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "WINEDEBUG": debug or "-all",
        "LC_ALL": locale or LOCALE,
        "VELMORA_E2E_RUN": state["run_id"],
    })
    env.update(extra or {})
    return env


# ---- programs ----

def without_wine_noise(text):
    """The lines of a Wine program's stderr without the wine32 notice that the Wine wrapper prints
    for every program."""
    noise = ("it looks like wine32 is missing", "multiarch needs to be enabled first",
             'execute "dpkg --add-architecture i386', "apt-get install wine32")
    return [l for l in text.splitlines() if l.strip() and not l.startswith(noise)]


class Program:
    """A Windows program started under Wine. stderr is captured to a file (Wine's debug output)."""

    def __init__(self, name, args, popen, stderr_path, stdout_path):
        self.name = name
        self.args = args
        self.popen = popen
        self.pid = popen.pid
        self.stderr_path = stderr_path
        self.stdout_path = stdout_path

    def poll(self):
        """The exit code, or None while the program runs."""
        return self.popen.poll()

    @property
    def exit_code(self):
        return self.popen.poll()

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=10):
        """Waits for the end and returns the exit code; fails the test if it does not end in time."""
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{self.name} still running after {timeout} s")

    def stderr(self):
        """Everything the program (and Wine) wrote to standard error so far."""
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stderr_without_noise(self):
        """stderr without the wine32 notice that the Wine wrapper prints for every program."""
        return "\n".join(without_wine_noise(self.stderr()))

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def debug_output(self):
        """The OutputDebugString texts, in order (start the program with debug="+debugstr").
        Wine writes each call as: <tid>:trace:debugstr:OutputDebugStringA "text" (C escapes)."""
        texts = []
        for line in self.stderr().splitlines():
            marker = ":OutputDebugStringA "
            at = line.find(marker)
            if at < 0:
                continue
            quoted = line[at + len(marker):].strip()
            if quoted.startswith('"') and quoted.endswith('"'):
                quoted = quoted[1:-1]
            texts.append(quoted.encode("latin-1", "replace").decode("unicode_escape"))
        return "".join(texts)

    def stop(self):
        """Ends the program by its process id (SIGTERM, then SIGKILL); returns the exit code."""
        return stop_pid(self.popen)


_started = []


def start(program, args=(), locale=None, debug=None, cwd=None, extra_env=None):
    """Starts a Windows program of the bin folder (or a path) under Wine without waiting.
    Returns a Program. The program's current folder is the bin folder unless cwd says otherwise."""
    state = load_state()
    path = program if os.path.isabs(program) else os.path.join(BIN, program)
    check(os.path.exists(path), f"no such program: {path}")
    logs = os.path.join(STATE_DIR, "logs")
    os.makedirs(logs, exist_ok=True)
    stem = f"{os.path.basename(path)}-{time.time():.3f}"
    stderr_path = os.path.join(logs, stem + ".stderr")
    stdout_path = os.path.join(logs, stem + ".stdout")
    with open(stderr_path, "wb") as err, open(stdout_path, "wb") as out:
        popen = subprocess.Popen(["wine", path, *args], stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=err, cwd=cwd or os.path.dirname(path),
                                 env=wine_env(locale, debug, extra_env, state))
    record_pid(popen.pid, os.path.basename(path))
    prog = Program(os.path.basename(path), list(args), popen, stderr_path, stdout_path)
    _started.append(prog)
    return prog


def stop_all():
    """Stops every program this test started that still runs."""
    while _started:
        _started.pop().stop()


atexit.register(stop_all)


# ---- the test driver ----

class DriverError(TestFailure):
    """A failed driver call; `code` is its exit code, `own` the lines the driver wrote itself."""

    def __init__(self, message, code=None, own=()):
        super().__init__(message)
        self.code = code
        self.own = list(own)


# What the system's loader prints when it trips over its own state while a process exits: the
# program's work is done by then, but the exit code is lost (127).
LOADER_EXIT_FAILURE = "Inconsistency detected by ld.so: dl-fini.c"


# The driver's first word on stderr. A run that failed without it never got to the driver's own
# code (its Wine process failed to start), so running it again cannot do anything twice.
DRIVER_STARTED = "driver started"

# Commands that only look: running one again changes nothing.
QUERIES = ("find", "info", "children", "text", "wait", "waitgone", "screen", "codepage")


def _run_driver(words, timeout, state, locale=None):
    """One driver process: (exit code, output items, the driver's own stderr lines, Wine's)."""
    try:
        r = subprocess.run(["wine", DRIVER, *words], stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout, env=wine_env(locale=locale, state=state))
    except subprocess.TimeoutExpired:
        raise DriverError(f"driver {' '.join(words)}: no answer in {timeout} s")
    items = [json.loads(line) for line in r.stdout.decode("utf-8").splitlines() if line.strip()]
    lines = without_wine_noise(r.stderr.decode("utf-8", "replace"))
    started = DRIVER_STARTED in lines
    lines = [l for l in lines if l != DRIVER_STARTED]
    own = [l for l in lines if l.startswith("driver:")]
    code = r.returncode
    # The driver says why whenever it fails; without a word of its own it had succeeded.
    if code != 0 and started and not own and any(LOADER_EXIT_FAILURE in l for l in lines):
        code = 0
    return code, items, own, lines, started


def driver(*args, timeout=15, check_exit=True, locale=None):
    """Runs the test driver with the arguments and returns its output lines parsed as JSON objects.
    locale: that of the driver's process (default: the test's), e.g. to read a file's version
    record in another interface language.
    Fails the test when the driver exits non-zero (check_exit=False returns (code, items) instead).
    A query whose Wine process failed without a word of the driver's, and any command whose Wine
    process failed before the driver started, runs once more (noted)."""
    state = load_state()
    words = [str(a) for a in args]
    code, items, own, lines, started = _run_driver(words, timeout, state, locale)
    if code != 0 and not own and (words[0] in QUERIES or not started):
        print(f"note: driver {' '.join(words)}: its Wine process failed with exit {code} "
              f"{'' if started else 'before the driver started '}"
              f"({' '.join(lines[-5:])}); running it again", flush=True)
        code, items, own, lines, started = _run_driver(words, timeout, state, locale)
    if not check_exit:
        return code, items
    if code != 0:
        # No word of the driver's own: Wine's last lines say why the process failed.
        crashed = "".join(f"\n{note}" for note in keep_crashes()) if code < 0 else ""
        raise DriverError(f"driver {' '.join(words)}: exit {code} {' '.join(own or lines[-5:])}"
                          f"{crashed}", code, own)
    return items


def _filters(title, cls, visible=False):
    words = []
    if title is not None:
        words += ["--title", title]
    if cls is not None:
        words += ["--class", cls]
    if visible:
        words.append("--visible")
    return words


def find_windows(title=None, cls=None, visible=False):
    """Top-level windows (hidden ones too unless visible=True) with exactly this title and/or class."""
    return driver("find", *_filters(title, cls, visible))


def find_window(title=None, cls=None, visible=False):
    """The one matching top-level window, or None."""
    found = find_windows(title, cls, visible)
    check(len(found) <= 1, f"{len(found)} windows match title={title!r} class={cls!r}")
    return found[0] if found else None


def _wait(command, filters, timeout, timed_out):
    """Runs a driver wait; its own time-out fails the test with `timed_out`, any other failure of
    the driver process with Wine's words."""
    try:
        return driver(command, *filters, "--timeout", int(timeout * 1000), timeout=timeout + 15)
    except DriverError as e:
        if e.code == 1 and e.own:  # the driver's own word: it waited in vain (and how it searched)
            raise TestFailure(f"{timed_out} ({e.own[-1].removeprefix('driver: ')})")
        raise


def wait_window(title=None, cls=None, timeout=10, visible=False):
    """Waits until a matching top-level window exists and returns it; fails after timeout s."""
    items = _wait("wait", _filters(title, cls, visible), timeout,
                  f"no window title={title!r} class={cls!r} within {timeout} s")
    check(bool(items), f"the driver's wait for title={title!r} class={cls!r} printed no window")
    return items[0]


def wait_gone(title=None, cls=None, timeout=10):
    """Waits until no matching top-level window exists; fails after timeout s."""
    _wait("waitgone", _filters(title, cls), timeout,
          f"window title={title!r} class={cls!r} still there after {timeout} s")


def window_info(hwnd):
    return driver("info", hwnd)[0]


def children(hwnd):
    """Every descendant control: the window fields plus id, parent and text."""
    return driver("children", hwnd)


def parent_window(width, height, title=None, x=0, y=0, ends_on_escape=False):
    """Opens a plain window with a width x height client area in a driver process.
    Returns (window, process); close it with driver("close", window["hwnd"]) or process.stop().
    ends_on_escape: the window ends on Escape's key-down, as the renderer does."""
    args = ["parent", width, height, "--x", x, "--y", y] + (["--title", title] if title else [])
    args += ["--ends-on-escape"] if ends_on_escape else []
    prog = start(DRIVER, [str(a) for a in args])
    line = wait_until(lambda: prog.stdout().strip() or prog.poll() is not None, 15,
                      what="the parent window")
    check(prog.running(), f"the parent window process ended with {prog.exit_code}: "
          f"{' '.join(without_wine_noise(prog.stderr())[-5:])}")
    return json.loads(line.splitlines()[0]), prog


def capture_window(hwnd, path, client=False):
    """Copies what the window's device context holds (BitBlt) into a bitmap saved at path and
    returns it as a PIL image (RGB). Works for top-level windows of any process."""
    from PIL import Image
    driver("capture", hwnd, windows_path(path), *(["--client"] if client else []))
    return Image.open(path).convert("RGB")


def print_window(hwnd, path, client=False):
    """Has the window paint itself into a bitmap with PrintWindow (WM_PRINT), saved at path;
    returns a PIL image. Under Wine 8 only a window of the driver's own process paints: another
    process's window gives a black bitmap (its process cannot draw on the driver's DC)."""
    from PIL import Image
    driver("printwindow", hwnd, windows_path(path), *(["--client"] if client else []))
    return Image.open(path).convert("RGB")


# ---- screen ----

def screenshot(path=None):
    """Saves the root window of the display as a PNG and returns a PIL image (RGB)."""
    state = load_state()
    if path is None:
        path = os.path.join(STATE_DIR, "logs", f"screen-{time.time():.3f}.png")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    return testkit.screenshot(state["display"], "root", path)


def region_colours(image, box):
    """Set of distinct colours in the box (left, top, right, bottom) of a PIL image."""
    return {c for _, c in image.crop(box).getcolors(maxcolors=1 << 24)}


# ---- settings file ----

def write_settings(data):
    """Writes C:\\vorel_temp\\Velmora.ini in the prefix. data: bytes (exact) or str (CP932, CRLF)."""
    if isinstance(data, str):
        data = data.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp932")
    os.makedirs(SETTINGS_DIR, exist_ok=True)
    with open(SETTINGS_FILE, "wb") as f:
        f.write(data)


def remove_settings():
    """Removes the settings file (the folder stays)."""
    try:
        os.remove(SETTINGS_FILE)
    except FileNotFoundError:
        pass


def read_settings():
    with open(SETTINGS_FILE, "rb") as f:
        return f.read()


# ---- registry ----

def reg(*words):
    """Runs Wine's reg.exe with the words (e.g. "add", key, "/v", name, ...) in the test prefix."""
    return subprocess.run(["wine", "reg", *words], stdin=subprocess.DEVNULL, capture_output=True,
                          env=wine_env(), timeout=30)


def registry_values(key):
    """{name: data} of a key, HKCU\\... or HKLM\\... (64-bit view), read by a Windows program; data
    is text or a number. None when there is no such key."""
    code, items = driver("registry", key, check_exit=False)
    return None if code else {item["name"]: item["data"] for item in items}


@contextlib.contextmanager
def screen_dpi(dpi):
    """The display's dots per inch as Windows programs started inside the block see it (the test
    prefix is at the default 96 outside)."""
    key = "HKCU\\Control Panel\\Desktop"
    check(reg("query", key, "/v", "LogPixels").returncode != 0,
          "the test prefix starts at the default 96 dpi")
    # Written, then read back: a Wine command can fail now and then on a busy machine, and a
    # program started on an unwritten value runs at 96 dpi.
    for _ in range(3):
        added = reg("add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
        words = reg("query", key, "/v", "LogPixels").stdout.split()
        if words[-2:-1] == [b"REG_DWORD"] and int(words[-1], 16) == dpi:
            break
    else:
        raise TestFailure(f"LogPixels could not be set to {dpi}: reg add said "
                          f"{added.returncode} {without_wine_noise(added.stderr.decode('utf-8', 'replace'))}")
    try:
        yield
    finally:
        reg("delete", key, "/v", "LogPixels", "/f")


# ---- sound ----
# Sound tests start their own PulseAudio server with a null sink and pass its address to the
# programs they start: start(..., extra_env={"PULSE_SERVER": "unix:/path/to/native"}). The prefix
# already forces Wine's pulse driver (HKCU\Software\Wine\Drivers Audio=pulse).


# ---- running a test script ----

def keep_crashes():
    """Moves every core that programs of this run left in the folders they run in (the bin folder,
    the prefix's drive C, the state and the test's folders) to CRASH_DIR with a backtrace and the
    test's program logs; returns a note for each, saying where they are."""
    cores = crashes.find_cores([BIN, STATE_DIR, os.getcwd()],
                               skip=[os.path.join(DRIVE_C, "windows"), CRASH_DIR])
    logs = [p.stderr_path for p in _started]
    return [crashes.keep(core, CRASH_DIR, logs) for core in cores]


def _print_crashes():
    for note in keep_crashes():
        print(f"--- {note}", flush=True)


def _report_failure():
    for prog in _started:
        code = prog.poll()
        if code is not None and code < 0:
            why_not = crashes.died_by_core_signal(code) and crashes.cores_land_in_the_current_folder()
            print(f"--- {prog.name} (pid {prog.pid}) died by signal {-code} "
                  f"({signal.Signals(-code).name})" + (f"; no core: {why_not}" if why_not else ""),
                  flush=True)
        tail = prog.stderr_without_noise()[-1500:]
        if tail.strip():
            print(f"--- stderr of {prog.name} (pid {prog.pid}), last part:\n{tail}", flush=True)
    _print_crashes()


def _after_each():
    _print_crashes()  # also after a test that passed: a crash beside it is kept and named
    stop_all()


def run_tests(namespace, setup=None):
    """Runs every function named test_* of the namespace (a module's globals()) in file order,
    each followed by stop_all(); `setup` runs before each. Prints one line per test (and what the
    programs a failed test started wrote to stderr, and where the core and backtrace of any that
    died by a signal are kept) and exits with 1 when any failed."""
    testkit.run_tests(namespace, setup=setup, after_each=_after_each, on_failure=_report_failure)
