"""A private display with two monitors for the Windows programs, for the several-monitor tests and
the two-head benchmark: Xephyr with two Xinerama heads (by default side by side, 1024x768 at 0,0
and 800x600 at 1024,0) on a private Xvfb, and a Wine prefix of its own whose X11 driver reads those
heads (UseXRandR off: Wine's XRandR path sees only one monitor there). Wine makes the first head
its primary monitor at 0,0, so a first head right of or below the second puts that one at negative
coordinates.

It keeps its own state folder apart from the run's shared environment, so that the shared prefix
and display are not disturbed. Call use_state_dir() before importing harness; harness then works
on this display and prefix as usual. up() and down() start and stop everything by process id."""

import os
import subprocess
import sys
import tempfile
import uuid

HEADS = [(0, 0, 1024, 768), (1024, 0, 800, 600)]  # left, top, width, height on the X screen
HOST_SIZE = (2000, 1000)


def use_state_dir(path):
    """Points harness (imported after this call) at the state folder `path`."""
    os.environ["VELMORA_E2E_STATE_DIR"] = os.path.abspath(path)


def _modules():
    here = os.path.dirname(os.path.abspath(__file__))
    if here not in sys.path:
        sys.path.insert(0, here)
    import harness
    import env_down
    import env_up
    return harness, env_up, env_down


def _start_server(args, log_path, env=None):
    """Starts an X server on the first free display number; (display, process)."""
    harness, env_up, _ = _modules()
    proc, display = harness.testkit.start_x_server(args, 90, 399, log_path, env=env,
                                                   new_session=True)
    return display, proc


def _registry(use_xrandr):
    return ("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n\"Managed\"=\"N\"\n"
            f"\"UseXRandR\"=\"{'Y' if use_xrandr else 'N'}\"\n\n")


def _import_registry(state, use_xrandr):
    harness, env_up, _ = _modules()
    reg = os.path.join(harness.STATE_DIR, "two-heads.reg")
    with open(reg, "w", newline="\r\n") as f:
        f.write(_registry(use_xrandr))
    env_up.run_wine(state, ["wine", "reg", "import", harness.windows_path(reg)], 60, "registry")
    env_up.run_wine(state, ["wineserver", "-w"], 60, "wineserver -w")


def monitors_as_wine_sees(heads):
    """Wine's monitor rectangles [left, top, right, bottom] for the heads: the first at 0,0."""
    x0, y0 = heads[0][:2]
    return [[l - x0, t - y0, l - x0 + w, t - y0 + h] for l, t, w, h in heads]


def up(heads=HEADS):
    """Xvfb, Xephyr with the heads, a fresh prefix that sees them, and a warm Wine process."""
    harness, env_up, _ = _modules()
    logs = os.path.join(harness.STATE_DIR, "logs")
    os.makedirs(logs, exist_ok=True)
    if os.path.exists(harness.STATE_FILE):
        down()
    state = {"run_id": uuid.uuid4().hex, "prefix": harness.PREFIX, "bin": harness.BIN,
             "started": [], "private_dir": tempfile.mkdtemp(prefix="velmora-heads-")}
    harness.save_state(state)
    width, height = HOST_SIZE
    host, xvfb = _start_server(["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                                "-noreset"], os.path.join(logs, "xvfb.log"))
    state["xvfb_pid"] = xvfb.pid
    harness.save_state(state)
    screens = [a for l, t, w, h in heads for a in ("-origin", f"{l},{t}", "-screen", f"{w}x{h}")]
    display, xephyr = _start_server(["Xephyr", "+xinerama", *screens, "-nolisten", "tcp",
                                     "-noreset"], os.path.join(logs, "xephyr.log"),
                                    env=dict(os.environ, DISPLAY=host))
    state.update({"host_display": host, "xephyr_pid": xephyr.pid, "display": display})
    harness.save_state(state)

    if os.path.exists(harness.PREFIX):
        subprocess.run(["rm", "-rf", harness.PREFIX], check=True)
    env_up.run_wine(state, ["wineboot", "-i"], 180, "wineboot -i")
    _import_registry(state, use_xrandr=False)
    env_up.start_hold(state)
    return state


def set_use_xrandr(use_xrandr):
    """Switches Wine's XRandR path on (one monitor seen) or off (both heads): the warm process
    stops, the prefix's server ends, the value changes, a new warm process starts."""
    harness, env_up, env_down = _modules()
    state = harness.load_state()
    if state.get("hold_pid"):
        harness.stop_pid(state["hold_pid"])
    env_up.run_wine(state, ["wineserver", "-w"], 60, "wineserver -w")
    _import_registry(state, use_xrandr)
    env_up.start_hold(state)


def down():
    """Stops the Wine processes, then Xephyr, then Xvfb, each by its process id."""
    harness, _, env_down = _modules()
    try:
        state = harness.load_state()
    except harness.TestFailure:
        return
    xvfb, xephyr = state.pop("xvfb_pid", None), state.pop("xephyr_pid", None)
    harness.save_state(state)
    env_down.tear_down()  # the programs, the warm process and the Wine server
    for pid in (xephyr, xvfb):
        if pid:
            harness.stop_pid(pid)
