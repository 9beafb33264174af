"""velmora on windows of every kind in a private Xvfb: a window the test makes (-window-id, and
-root through XSCREENSAVER_WINDOW), its own window (-window) with its properties and -geometry,
resizes, signals, a window destroyed under it, a mapping change, the longest pause, and a display
without GLX."""

import os
import signal
import subprocess
import time

from xsession import (VELMORA, OtherClient, TestFailure, XSession, brightness, check,
                      differing_pixels, process_state, run_tests, scene_picture_problems,
                      wait_scene, wait_until)

VANISHES = os.environ.get("VELMORA_WINDOW_VANISHES", "")
PAUSES = os.environ.get("VELMORA_FRAME_PAUSES", "")
SIZE = (480, 360)
MAGENTA = 0xff00ff  # a background no frame of the scene has, to see where nothing was drawn


def send_keys(x, win, *keys):
    subprocess.run(["xdotool", "key", "--window", str(win), *keys], env=x.env, timeout=10,
                   check=True, capture_output=True)


def window_record(x, win):
    """Everything xwininfo knows of the window, its place on the screen left out."""
    out = subprocess.run(["xwininfo", "-display", x.display, "-all", "-id", hex(win)],
                         capture_output=True, text=True, timeout=10, check=True).stdout
    return [line for line in out.splitlines() if "upper-left" not in line]


def start_on_window(x, how, win, extra=()):
    if how == "window-id hex":
        return x.start([VELMORA, "-window-id", hex(win), *extra])
    if how == "window-id decimal":
        return x.start([VELMORA, "-window-id", str(win), *extra])
    return x.start([VELMORA, "-root", *extra], extra_env={"XSCREENSAVER_WINDOW": hex(win)})


def test_draws_a_moving_scene_on_a_window_it_is_given():
    for how in ("window-id hex", "window-id decimal", "XSCREENSAVER_WINDOW with -root"):
        with XSession() as x:
            win = x.make_window(*SIZE, background=MAGENTA)
            before = window_record(x, win)
            prog = start_on_window(x, how, win)
            first = wait_scene(x, win)
            time.sleep(0.5)
            second = x.screenshot(win)
            check(differing_pixels(first, second) > 1000, f"{how}: the picture does not move")
            # Keys sent to that window are not for it: it reads no input there.
            send_keys(x, win, "Escape", "q")
            time.sleep(0.3)
            check(prog.running(), f"{how}: it ended on keys sent to a window it did not make")
            check(window_record(x, win) == before, f"{how}: the window's attributes changed")
            check(x.screenshot("root").getpixel((SIZE[0] + 20, 20)) == (0, 0, 0),
                  f"{how}: it drew beside the window")


def test_root_without_xscreensaver_window_draws_on_the_root_window():
    with XSession(size=SIZE) as x:
        prog = x.start([VELMORA, "-root"])
        wait_scene(x, "root")
        check(prog.running(), "it ended")


def cluster_extent(img):
    """Width and height in pixels of the lit cluster: the columns and rows in which at least a
    twentieth of the pixels are lit (the stars are too sparse to count)."""
    w, h = img.size
    px = img.load()
    lit = [[brightness(px[x, y]) > 20 for x in range(w)] for y in range(h)]
    columns = sum(1 for x in range(w) if sum(lit[y][x] for y in range(h)) > h // 20)
    rows = sum(1 for y in range(h) if sum(lit[y]) > w // 20)
    return columns, rows


def test_picture_fills_the_window_after_a_resize():
    """The viewport follows the window and the projection takes its new shape: the cluster stays
    round in a window made wider and in one made taller than wide."""
    first = (320, 240)
    with XSession() as x:
        win = x.make_window(*first, background=MAGENTA)
        x.start([VELMORA, "-window-id", hex(win)])
        wait_scene(x, win)
        for size in ((640, 480), (400, 600)):
            x.resize_window(win, *size)

            last = []

            # The scene's colours drift, and a moment may show its centre nearly white: look
            # again until a frame of the scene fills the window.
            def filled():
                img = x.screenshot(win)
                blank = sum(1 for p in img.getdata() if p == (255, 0, 255))
                if img.size != size or blank:
                    last[:] = [f"{img.size} with {blank} pixels of the window's own background"]
                    return None
                last[:] = scene_picture_problems(img)
                return None if last else img

            try:
                img = wait_until(filled, 10, f"the picture to fill {size}")
            except TestFailure:
                raise TestFailure(f"after the resize to {size}: {'; '.join(last)}") from None
            width, height = cluster_extent(img)
            check(height > 0 and abs(width / height - 1) < 0.2,
                  f"after the resize to {size}: the cluster is {width}x{height} pixels, "
                  "not round")


def test_signals_end_it_within_a_second_by_the_signal():
    """It cleans up, then ends by the signal itself: a shell sees 143 for SIGTERM, 130 for
    SIGINT, and the framework's daemon a normal end by that signal."""
    for sig, target in ((signal.SIGTERM, "window-id"), (signal.SIGINT, "window-id"),
                        (signal.SIGTERM, "own window"), (signal.SIGTERM, "a long pause")):
        with XSession() as x:
            win = x.make_window(*SIZE, background=MAGENTA)
            if target == "own window":
                prog = x.start([VELMORA, "-window"])
                win = wait_until(lambda: own_window(x), 10, "its own window")
            elif target == "a long pause":  # the signal comes while it waits for the next frame
                prog = x.start([VELMORA, "-window-id", hex(win), "-delay", "5000000"])
            else:
                prog = x.start([VELMORA, "-window-id", hex(win)])
            wait_scene(x, win)
            sent = time.monotonic()
            prog.proc.send_signal(sig)
            code = prog.wait(5)
            took = time.monotonic() - sent
            check(code == -sig, f"{sig.name} on {target}: exit status {code}, not by the signal")
            check(took < 1.0, f"{sig.name} on {target}: ended after {took:.2f} s")
            check(prog.stderr() == "", f"{sig.name} on {target}: stderr {prog.stderr()!r}")
            if target == "own window":
                check(own_window(x) is None, f"{sig.name}: its window is still there")
    # As a shell reports it.
    with XSession() as x:
        win = x.make_window(*SIZE)
        for sig, status in ((signal.SIGTERM, 143), (signal.SIGINT, 130)):
            shell = x.start(["sh", "-c", f'"$0" -window-id {win} & pid=$!; sleep 1; '
                             f'kill -{sig.name[3:]} $pid; wait $pid; echo status $?', VELMORA])
            shell.wait(10)
            check(shell.stdout().strip() == f"status {status}",
                  f"{sig.name}: the shell says {shell.stdout().strip()!r}")


def cpu_ticks(pid):
    """Clock ticks of processor time (user and system) the process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def ticks_over(pids, seconds):
    before = [cpu_ticks(p) for p in pids]
    time.sleep(seconds)
    return [cpu_ticks(p) - b for p, b in zip(pids, before)]


def test_a_mapping_change_does_not_make_it_spin():
    """Every client is sent MappingNotify when the pointer mapping changes, asked or not. On a
    window it did not make it must read and drop such events; left queued, they kept its wait
    from waiting, and it and the X server each burnt most of a processor (4 and 1 ticks per 5 s
    before the change, 213 and 195 after). At one frame a second both stay nearly idle."""
    seconds, bound = 4, 20  # ticks in that time; spinning costs several times this
    for how in ("-root", "-window-id"):
        with XSession(size=SIZE) as x:
            if how == "-root":
                prog = x.start([VELMORA, "-root", "-delay", "1000000"])
                wait_scene(x, "root")
            else:
                win = x.make_window(*SIZE)
                prog = x.start([VELMORA, "-window-id", hex(win), "-delay", "1000000"])
                wait_scene(x, win)
            for mapping in ("3 2 1", "1 2 3"):  # the change, then back
                result = x.run(["xmodmap", "-e", f"pointer = {mapping}"])
                check(result.returncode == 0, f"xmodmap: {result.stderr!r}")
                time.sleep(0.3)
                ours, server = ticks_over([prog.pid, x.xvfb.pid], seconds)
                check(prog.running(), f"{how}: it ended after the mapping change")
                check(ours < bound and server < bound,
                      f"{how}, pointer = {mapping}: velmora used {ours} and the X server "
                      f"{server} clock ticks in {seconds} s (at most {bound} each)")


def test_the_longest_delay_draws_one_frame_then_waits():
    """A pause longer than a minute is a minute: the clock arithmetic does not overflow, so the
    first frame stays on the window instead of frames following flat out."""
    for delay in ("60000000", "9223372036854775807"):
        with XSession() as x:
            win = x.make_window(*SIZE, background=MAGENTA)
            prog = x.start([VELMORA, "-window-id", hex(win), "-delay", delay])
            first = wait_scene(x, win)
            time.sleep(1.0)
            later = x.screenshot(win)
            changed = differing_pixels(first, later)
            check(changed == 0, f"-delay {delay}: {changed} pixels changed within a second")
            check(prog.running(), f"-delay {delay}: it ended")


def test_ends_cleanly_when_its_window_is_destroyed():
    """By the test while it runs, or by another client in the middle of its second frame, just
    before the drawing that makes the GL library ask for its drawable's size (window_vanishes.c,
    preloaded, which reports that question about a window already gone: drawing on the window
    itself, the library then took the size from uninitialised memory and corrupted the heap, now
    and then aborting velmora)."""
    for delay, mid_frame in (("16667", False), ("0", False), ("0", True)):
        case = f"-delay {delay}" + (" mid-frame" if mid_frame else "")
        with XSession() as x:
            win = x.make_window(*SIZE, background=MAGENTA)
            preload = {"LD_PRELOAD": x.preload(VANISHES), "VANISH_WINDOW": str(win),
                       "VANISH_AT_CLEAR": "2"}
            prog = x.start([VELMORA, "-window-id", hex(win), "-delay", delay],
                           extra_env=preload if mid_frame else None)
            if not mid_frame:
                wait_scene(x, win)
                x.destroy_window(win)
            code = prog.wait(10)
            check(code == 0, f"{case}: exit status {code}")
            check(prog.stderr() == "", f"{case}: stderr {prog.stderr()!r}")


def test_a_stopped_velmora_keeps_no_other_client_waiting():
    """Stopped (Ctrl-Z, SIGSTOP, a debugger's breakpoint) at any point, in the middle of a frame
    too, it holds nothing of the server: another client's round trip is answered within a second.
    When each frame held the server, such a round trip waited until velmora was continued, in 7
    of 20 stops with -delay 0."""
    stops = 20
    for delay in ("0", None):
        with XSession() as x:
            win = x.make_window(*SIZE, background=MAGENTA)
            prog = x.start([VELMORA, "-window-id", hex(win)] + (["-delay", delay] if delay else []))
            wait_scene(x, win)
            blocked = 0
            with OtherClient(x) as other:
                for i in range(stops):
                    time.sleep(0.02 + (i % 7) * 0.011)  # stops at different points of the frame
                    prog.proc.send_signal(signal.SIGSTOP)
                    wait_until(lambda: process_state(prog.pid) == "T", 5, "velmora to stop")
                    blocked += other.round_trips(1) is None
                    prog.proc.send_signal(signal.SIGCONT)
            check(blocked == 0, f"-delay {delay or 'default'}: another client waited beyond 1 s "
                  f"in {blocked} of {stops} stops")
            first = x.screenshot(win)
            time.sleep(0.3)
            check(differing_pixels(first, x.screenshot(win)) > 1000,
                  f"-delay {delay or 'default'}: the picture no longer moves after the stops")
    # Stopped for certain inside a frame: at the drawing of its third (frame_pauses.c).
    with XSession() as x:
        win = x.make_window(*SIZE, background=MAGENTA)
        with OtherClient(x) as other:
            prog = x.start([VELMORA, "-window-id", hex(win), "-delay", "0"],
                           extra_env={"LD_PRELOAD": x.preload(PAUSES), "PAUSE_AT_CLEAR": "3",
                                      "PAUSE_HOW": "stop"})
            wait_until(lambda: process_state(prog.pid) == "T", 10, "velmora to stop in a frame")
            took = other.round_trips(1)
            prog.proc.send_signal(signal.SIGCONT)
        check(took is not None, "stopped in a frame, it kept another client waiting beyond 1 s")
        wait_scene(x, win)


def test_other_clients_are_served_while_it_draws_even_slowly():
    """While it draws flat out, and while one frame takes 3 s (a slow GL library, a huge window:
    frame_pauses.c sleeps in the drawing of its third), another client making a round trip every
    2 ms is never kept waiting beyond a second. (What its round trips cost beside an idle server
    is measured by tests/benchmarks/linux_round_trips.py.)"""
    cases = [  # (what, the preload's settings)
        ("drawing flat out", None),
        ("in a frame that takes 3 s", {"PAUSE_AT_CLEAR": "3", "PAUSE_HOW": "sleep",
                                       "PAUSE_MS": "3000"}),
    ]
    for what, pause in cases:
        with XSession() as x:
            win = x.make_window(*SIZE, background=MAGENTA)
            extra = dict(pause, LD_PRELOAD=x.preload(PAUSES)) if pause else None
            with OtherClient(x) as other:
                prog = x.start([VELMORA, "-window-id", hex(win), "-delay", "0"], extra_env=extra)
                if pause:
                    wait_until(lambda: "paused in a frame" in prog.stderr(), 10, "the slow frame")
                else:
                    wait_scene(x, win)
                took = other.round_trips(250, pause_us=2000, timeout=2.5)  # over half a second
            check(took is not None and took[1] < 1.0,
                  f"{what}: another client's round trips took beyond 1 s: "
                  f"{'no answer in 2.5 s' if took is None else f'{took[1]:.3f} s'}")
            check(prog.running(), f"{what}: velmora ended")


def own_window(x):
    out = subprocess.run(["xwininfo", "-display", x.display, "-root", "-children"],
                         capture_output=True, text=True, timeout=10).stdout
    for line in out.splitlines():
        if '"Velmora"' in line:
            return int(line.split()[0], 16)
    return None


def test_own_window_shows_the_scene_and_closes_on_escape_or_q():
    for key in ("Escape", "q"):
        with XSession() as x:
            prog = x.start([VELMORA])
            win = wait_until(lambda: own_window(x), 10, "its own window")
            wait_scene(x, win)
            send_keys(x, win, "space", "Return")
            time.sleep(0.3)
            check(prog.running(), "other keys closed it")
            # The window goes on the key's press: xdotool's release then finds it gone.
            subprocess.run(["xdotool", "key", "--window", str(win), key], env=x.env, timeout=10,
                           capture_output=True)
            code = prog.wait(5)
            check(code == 0, f"{key}: exit status {code}")
            check(own_window(x) is None, f"{key}: its window is still there")


def test_help_ends_with_status_0_bad_options_and_no_window_with_status_1():
    with XSession() as x:
        for args in (["-help"], ["--help"]):
            result = x.run([VELMORA, *args])
            check(result.returncode == 0, f"{args}: exit status {result.returncode}")
            check(result.stdout.decode().startswith("usage: velmora"), f"{args}: {result.stdout!r}")
        cases = [
            (["-bogus"], "unknown option -bogus"),
            (["-delay"], "-delay needs"),
            (["-window-id", "0x10000050d"], "-window-id needs"),  # X would keep 0x50d
            (["-window-id", "0x0x50d"], "-window-id needs"),
            (["-visual", "mono"], "-visual"),
            (["-window-id", "0x7fffffff"], "no such window"),
            (["-window-id", hex(x.make_input_only_window(200, 150))], "InputOnly window"),
            (["-display", ":999"], "cannot open the display :999"),
        ]
        for args, says in cases:
            result = x.run([VELMORA, *args])
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 1, f"{args}: exit status {result.returncode}")
            check(says in err, f"{args}: stderr {err!r} lacks {says!r}")
            if "needs" in says or "option" in says or args[0] == "-visual":
                check("usage: velmora" in err, f"{args}: no usage in {err!r}")
            else:
                check(err.count("\n") == 1, f"{args}: not one line: {err!r}")


def window_properties(x, win):
    out = subprocess.run(["xprop", "-display", x.display, "-id", hex(win), "WM_CLASS",
                          "_NET_WM_PID", "WM_CLIENT_MACHINE", "WM_NAME"],
                         capture_output=True, text=True, timeout=10, check=True).stdout
    return dict(line.split(" = ", 1) for line in out.splitlines() if " = " in line)


def window_place(x, win):
    out = subprocess.run(["xwininfo", "-display", x.display, "-id", hex(win)],
                         capture_output=True, text=True, timeout=10, check=True).stdout
    fields = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    return tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                          "Width", "Height"))


def test_own_window_carries_its_class_and_pid_and_follows_geometry_and_display():
    screen = (1280, 1024)  # room for the default size and a panel
    cases = [  # -geometry, and where the window must be: x, y, width, height
        (None, (0, 0, 1024, 768)),
        ("320x200+40+30", (40, 30, 320, 200)),
        ("300x100-0-0", (screen[0] - 300, screen[1] - 100, 300, 100)),
        ("-10+5", (screen[0] - 1024 - 10, 5, 1024, 768)),
    ]
    with XSession(size=screen) as x:
        env = dict(x.env)
        del env["DISPLAY"]  # -display alone names the server
        for geometry, place in cases:
            args = [VELMORA, "--display", x.display] + (["-geometry", geometry] if geometry else [])
            prog = x.start(args, env=env)
            win = wait_until(lambda: own_window(x), 10, "its own window")
            wait_scene(x, win)
            props = window_properties(x, win)
            check(props.get("WM_CLASS(STRING)") == '"velmora", "Velmora"', f"WM_CLASS: {props}")
            check(props.get("_NET_WM_PID(CARDINAL)") == str(prog.pid), f"_NET_WM_PID: {props}")
            check(props.get("WM_CLIENT_MACHINE(STRING)") == f'"{os.uname().nodename}"',
                  f"WM_CLIENT_MACHINE: {props}")
            check(window_place(x, win) == place,
                  f"-geometry {geometry}: the window is at {window_place(x, win)}, not {place}")
            # The window goes on the key's press: xdotool's release then finds it gone.
            subprocess.run(["xdotool", "key", "--window", str(win), "Escape"], env=x.env,
                           timeout=10, capture_output=True)
            check(prog.wait(5) == 0, f"-geometry {geometry}: exit status")


def test_no_glx_says_so_and_ends_with_status_1():
    with XSession(xvfb_args=["-extension", "GLX"]) as x:
        for args in ([], ["-root"]):
            result = x.run([VELMORA, *args])
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 1, f"{args}: exit status {result.returncode}")
            check("no GLX visual" in err, f"{args}: stderr {err!r}")


if __name__ == "__main__":
    run_tests(globals())
