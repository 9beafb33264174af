"""Private headless Wayland compositors for velmora-wayland's tests: sway (layer-shell, outputs
added and scaled by swaymsg, screenshots by grim, keys by wtype, the pointer by
wayland/virtual_pointer.c) and weston (no layer-shell: the program's full-screen window;
screenshots by weston-screenshooter). Each runs in a runtime folder of its own, so tests run in
parallel beside each other and beside the desktop's; everything a session starts is stopped by
its pid when it ends.

    with Sway([(640, 480, 1), (800, 600, 2)]) as sway:
        prog = sway.start([VELMORA_WAYLAND])
        picture = sway.screenshot("HEADLESS-2")

Sway refuses to run as root; as root it is started in a user namespace of its own where it is an
ordinary user (unshare -U), with no account made for it, or where the system allows no user
namespaces, as the user nobody, its folders handed to that user."""

import ctypes
import glob
import io
import os
import shutil
import signal
import subprocess
import tempfile

from PIL import Image

from testkit import TestFailure, check, stop_pid, wait_until  # noqa: F401
from xsession import Program, scene_picture_problems

# Orphans of what the tests start (a program an idle daemon's shell left running, a lock that
# went into the background) become children of this process, to be stopped by their ids.
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

VELMORA_WAYLAND = os.environ.get("VELMORA_WAYLAND_BIN", "")
VIRTUAL_POINTER = os.environ.get("VELMORA_VIRTUAL_POINTER", "")
STILL = os.environ.get("VELMORA_STILL", "")


def user_namespaces_allowed():
    """Whether this process may make a user namespace and be an ordinary user in it."""
    result = subprocess.run(["unshare", "-U", "--map-user=1000", "--map-group=1000", "true"],
                            capture_output=True, timeout=10)
    return result.returncode == 0


def as_ordinary_user(args, folders):
    """The command line that runs `args` as an ordinary user when this process is root: in a user
    namespace of its own, or else as nobody, the `folders` then handed to nobody."""
    if os.geteuid() != 0:
        return args
    if user_namespaces_allowed():
        return ["unshare", "-U", "--map-user=1000", "--map-group=1000", *args]
    nobody = 65534
    for folder in folders:
        os.chown(folder, nobody, nobody)
    return ["setpriv", f"--reuid={nobody}", f"--regid={nobody}", "--clear-groups", *args]


def adopted_children(known):
    """The ids of this process's children that it did not start itself: orphans it adopted."""
    me, found = os.getpid(), []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) not in known:
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == me:
                found.append(int(entry))
    return found


def stop_adopted(known):
    """Stops and reaps the orphans this process has adopted (see adopted_children)."""
    for pid in adopted_children(known):
        stop_pid(pid, grace=3)
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass


class _Compositor:
    """What both compositors share: the folder, the runtime folder, the programs."""

    def __init__(self, kind):
        self.folder = tempfile.mkdtemp(prefix=f"velmora-{kind}-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.programs = []
        self.server = None
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_RUNTIME_DIR")}
        self.env["XDG_RUNTIME_DIR"] = self.runtime

    def _client_env(self, socket):
        self.env["WAYLAND_DISPLAY"] = socket

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for prog in self.programs:
            prog.stop()
            if exc[0] is not None:  # the test failed: what its programs said may tell why
                tail = prog.stderr()[-600:].strip()
                if tail:
                    print(f"{os.path.basename(prog.args[0])} stderr: {tail}")
        if self.server:
            if exc[0] is not None:
                print(f"compositor log: {self.server.stderr()[-1500:]}")
            stop_pid(self.server.proc, grace=5)
        # Last, once the compositor they were clients of has gone: whatever it left running.
        stop_adopted({p.pid for p in self.programs} | ({self.server.pid} if self.server else set()))
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def start(self, args, extra_env=None, first_signal=signal.SIGKILL):
        """Starts a client of the compositor, stopped when the session ends."""
        prog = Program(args, dict(self.env, **(extra_env or {})), self.folder, first_signal)
        self.programs.append(prog)
        return prog

    def run(self, args, timeout=10, check_status=True):
        result = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout,
                                stdin=subprocess.DEVNULL)
        if check_status and result.returncode != 0:
            raise TestFailure(f"{' '.join(map(str, args))}: status {result.returncode}, "
                              f"{result.stderr.decode(errors='replace').strip()}")
        return result

    def _wait_for_socket(self, name, what):
        path = os.path.join(self.runtime, name)
        wait_until(lambda: glob.glob(path) or not self.server.running(), 10, what)
        check(self.server.running(), f"{what}: the compositor ended: {self.server.stderr()[-800:]}")
        return glob.glob(path)[0]


class Sway(_Compositor):
    """Headless sway with the given outputs, (width, height, scale) each, named HEADLESS-1 on
    from left to right. Sway's headless outputs cannot be removed; for that, NestedSway. What sway
    itself starts (swaymsg exec, as its configuration's exec lines) finds the programs of
    `programs_folder` first."""

    output_prefix = "HEADLESS-"

    def __init__(self, outputs=((640, 480, 1),), programs_folder=None):
        super().__init__("sway")
        self.outputs = list(outputs)
        self.created = 0
        if programs_folder:
            self.env["PATH"] = programs_folder + os.pathsep + self.env.get("PATH", "")

    def _backend_env(self):
        return {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                "WLR_RENDERER": "pixman"}

    def __enter__(self):
        config = os.path.join(self.folder, "sway.cfg")
        first = self.output_prefix + "1"
        with open(config, "w") as f:
            f.write("xwayland disable\ndefault_border none\n")
            width, height, scale = self.outputs[0]
            f.write(f"output {first} mode {width}x{height}@60Hz position 0 0 scale {scale}\n")
        os.chmod(config, 0o644)
        args = as_ordinary_user(["sway", "-c", config], [self.folder, self.runtime])
        self.server = Program(args, dict(self.env, **self._backend_env()), self.folder,
                              first_signal=signal.SIGTERM)
        self._client_env(os.path.basename(self._wait_for_socket("wayland-*[0-9]", "sway's socket")))
        self.env["SWAYSOCK"] = self._wait_for_socket("sway-ipc.*.sock", "sway's command socket")
        wait_until(lambda: self.run(["swaymsg", "-t", "get_outputs"], check_status=False)
                   .returncode == 0, 10, "sway to take commands")
        self.created = 1
        x = self.outputs[0][0] // self.outputs[0][2]
        for width, height, scale in self.outputs[1:]:
            x += self.add_output(width, height, scale, x)
        return self

    def swaymsg(self, *command):
        return self.run(["swaymsg", *command]).stdout.decode()

    def add_output(self, width, height, scale, x):
        """A new output at x (layout units) of width x height pixels; its width in layout units."""
        self.created += 1
        name = f"{self.output_prefix}{self.created}"
        self.swaymsg("create_output")
        self.swaymsg(f"output {name} mode {width}x{height}@60Hz position {x} 0 scale {scale}")
        return width // scale

    def screenshot(self, output, cursor=False):
        """One output's picture, in its pixels, as an RGB image (grim, through screencopy)."""
        args = ["grim", "-t", "ppm", "-o", output] + (["-c"] if cursor else []) + ["-"]
        return Image.open(io.BytesIO(self.run(args, timeout=20).stdout)).convert("RGB")

    def key(self, *keys):
        """Types named keys (xkb names: "Escape", "a", ...) on a new virtual keyboard. It waits a
        little before the first: the client has to bind the new keyboard before it can hear it."""
        args = ["wtype", "-s", "200"]
        for name in keys:
            args += ["-k", name]
        self.run(args)

    def _pointer_args(self, x, y):
        width = sum(w // s for w, _, s in self.outputs)
        height = max(h // s for _, h, s in self.outputs)
        return [VIRTUAL_POINTER, str(x), str(y), str(width), str(height)]

    def pointer(self, x, y, click=False):
        """Moves a virtual pointer to (x, y) of the layout and clicks there when told."""
        self.run(self._pointer_args(x, y) + (["click"] if click else []))

    def hold_pointer(self, x, y):
        """Moves a virtual pointer to (x, y) and keeps it there, so that the compositor draws its
        cursor, until the session ends."""
        prog = self.start(self._pointer_args(x, y) + ["hold"])
        wait_until(lambda: "moved" in prog.stdout() or not prog.running(), 10, "the pointer")
        check(prog.running(), f"no pointer: {prog.stderr()}")
        return prog


class NestedSway(Sway):
    """Sway whose outputs are windows of another, headless sway (its Wayland backend): closing
    such a window removes the output, as unplugging a monitor does. Outputs are named WL-1 on."""

    output_prefix = "WL-"

    def __init__(self, outputs=((640, 480, 1),)):
        super().__init__(outputs)
        self.outer = Sway([(1600, 900, 1)])

    def _backend_env(self):
        socket = os.path.join(self.outer.runtime, self.outer.env["WAYLAND_DISPLAY"])
        return {"WLR_BACKENDS": "wayland", "WLR_LIBINPUT_NO_DEVICES": "1",
                "WLR_RENDERER": "pixman", "WAYLAND_DISPLAY": socket}

    def __enter__(self):
        self.outer.__enter__()
        try:
            # Floating, the outputs' windows keep the sizes asked for.
            self.outer.swaymsg('for_window [app_id="wlroots"] floating enable')
            return super().__enter__()
        except BaseException:
            self.outer.__exit__(None, None, None)
            raise

    def __exit__(self, *exc):
        super().__exit__(*exc)
        return self.outer.__exit__(*exc)

    def remove_output(self, name):
        self.outer.swaymsg(f'[title="wlroots - {name}"] kill')


class Weston(_Compositor):
    """Headless weston of one output, width x height surface units at `scale` pixels a unit,
    composited by its GL renderer. With an
    idle time it blanks its output after that many seconds without input, and then draws nothing
    more and asks its clients for no frames; no input comes to it here, so it always does."""

    def __init__(self, size=(640, 480), idle_time=0, scale=1):
        super().__init__("weston")
        self.size = size
        self.idle_time = idle_time
        self.scale = scale

    def __enter__(self):
        # --debug lets weston-screenshooter take pictures.
        args = ["weston", "--backend=headless-backend.so", "--use-gl", f"--width={self.size[0]}",
                f"--height={self.size[1]}", f"--scale={self.scale}", "--socket=velmora-weston", f"--idle-time={self.idle_time}",
                "--no-config", "--debug"]
        self.server = Program(args, self.env, self.folder, first_signal=signal.SIGTERM)
        self._client_env(os.path.basename(self._wait_for_socket("velmora-weston", "weston's socket")))
        return self

    def screenshot(self):
        """The output's picture as an RGB image."""
        shots = os.path.join(self.folder, "shots")
        shutil.rmtree(shots, ignore_errors=True)
        os.mkdir(shots)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=shots, capture_output=True,
                       timeout=20, check=True)
        files = glob.glob(os.path.join(shots, "*.png"))
        check(files, "weston-screenshooter wrote no picture")
        return Image.open(files[0]).convert("RGB")


def still_frame(folder, width, height, frame, rate):
    """velmora_still's picture of frame `frame` at `rate` frames a second, width x height."""
    png = os.path.join(folder, f"still-{width}x{height}-{frame}-{rate}.png")
    if not os.path.exists(png):
        subprocess.run([STILL, "--frame", str(frame), "--fps", str(rate), "--size",
                        f"{width}x{height}", "--out", png], check=True, timeout=60)
    return Image.open(png).convert("RGB")


def wait_for_scene(take, what, timeout=15):
    """Waits until take() (a screenshot) is a frame of the scene; fails saying what was wrong
    with the last one otherwise."""
    last = []

    def shot():
        last[:] = scene_picture_problems(take())
        return not last

    try:
        wait_until(shot, timeout, what)
    except TestFailure:
        raise TestFailure(f"no scene on {what}: {'; '.join(last)}") from None
