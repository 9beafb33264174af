"""velmora on windows of every kind in a private Xvfb: a window the test makes (-window-id, and
-root through XSCREENSAVER_WINDOW), its own window (-window), resizes, signals, a window destroyed
under it, and a display without GLX."""

import signal
import subprocess
import time

from xsession import (VELMORA, TestFailure, XSession, brightness, check, differing_pixels,
                      run_tests, scene_picture_problems, wait_scene, wait_until)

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
    """The viewport follows the window; the projection keeps the first shape (4:3), so a window
    twice as tall as before shows the cluster twice as tall as wide."""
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
            expected = (size[0] / size[1]) / (first[0] / first[1])
            check(height > 0 and abs(width / height / expected - 1) < 0.25,
                  f"after the resize to {size}: the cluster is {width}x{height} pixels, "
                  f"not {expected:.2f} times as wide as tall")


def test_signals_end_it_within_a_second_with_status_0():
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
            check(code == 0, f"{sig.name} on {target}: exit status {code}")
            check(took < 1.0, f"{sig.name} on {target}: ended after {took:.2f} s")
            check(prog.stderr() == "", f"{sig.name} on {target}: stderr {prog.stderr()!r}")


def test_ends_cleanly_when_its_window_is_destroyed():
    for delay in ("16667", "0"):
        with XSession() as x:
            win = x.make_window(*SIZE, background=MAGENTA)
            prog = x.start([VELMORA, "-window-id", hex(win), "-delay", delay])
            wait_scene(x, win)
            x.destroy_window(win)
            code = prog.wait(5)
            check(code == 0, f"-delay {delay}: exit status {code}")
            check(prog.stderr() == "", f"-delay {delay}: stderr {prog.stderr()!r}")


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


def test_help_bad_options_and_no_window_end_with_status_1():
    cases = [
        (["-help"], "usage: velmora"),
        (["-bogus"], "unknown option -bogus"),
        (["-delay"], "-delay needs"),
        (["-window-id", "0x7fffffff"], "no such window"),
    ]
    with XSession() as x:
        for args, says in cases:
            result = x.run([VELMORA, *args])
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 1, f"{args}: exit status {result.returncode}")
            check(says in err, f"{args}: stderr {err!r} lacks {says!r}")


def test_no_glx_says_so_and_ends_with_status_1():
    with XSession(xvfb_args=["-extension", "GLX"]) as x:
        for args in ([], ["-root"]):
            result = x.run([VELMORA, *args])
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 1, f"{args}: exit status {result.returncode}")
            check("no GLX visual" in err, f"{args}: stderr {err!r}")


if __name__ == "__main__":
    run_tests(globals())
