"""The sizes velmora draws at, in a private Xvfb: its own window fits the screen it opens on (the
default size leaves room for a panel, -geometry still wins), and a window larger than the GL
library can draw, asked for by -geometry, given by id or resized so while it runs, is refused in
one line with status 1 instead of crashing in the first frame."""

import time

from test_window import MAGENTA, own_window, window_place
from xsession import VELMORA, XSession, check, run_tests, wait_scene, wait_until


def test_own_window_fits_the_screen_it_opens_on():
    cases = [  # screen, -geometry, where the window must be: x, y, width, height
        ((1280, 720), None, (0, 0, 864, 648)),
        ((800, 600), None, (0, 0, 720, 540)),
        ((800, 600), "-0-0", (80, 60, 720, 540)),
        ((800, 600), "1024x768", (0, 0, 1024, 768)),
    ]
    for screen, geometry, place in cases:
        what = f"{geometry or 'no -geometry'} on {screen[0]}x{screen[1]}"
        with XSession(size=screen) as x:
            prog = x.start([VELMORA, "-fps"] + (["-geometry", geometry] if geometry else []))
            win = wait_until(lambda: own_window(x), 10, "its own window")
            check(window_place(x, win) == place,
                  f"{what}: the window is at {window_place(x, win)}, not {place}")
            if geometry is None:
                # All of it on the screen, the corner where -fps writes the rate included.
                wait_scene(x, win)
            check(prog.running(), f"{what}: it ended")


def test_sizes_beyond_what_the_gl_library_draws_are_refused_in_one_line():
    cases = [  # how, the size, refused
        ("-geometry", (32767, 32767), True),
        ("a resize of its -window-id to", (20000, 100), True),
        ("-geometry", (16385, 64), True),
        ("-geometry", (64, 16385), True),
        ("-window-id", (32767, 32767), True),
        ("-window-id", (20000, 100), True),
        ("-geometry", (2000, 1500), False),  # beyond the screen, within what is drawn
    ]
    with XSession(size=(800, 600)) as x:
        for how, (width, height), refused in cases:
            what = f"{how} {width}x{height}"
            if how == "-geometry":
                prog = x.start([VELMORA, "-geometry", f"{width}x{height}"])
            elif how == "-window-id":
                win = x.make_window(width, height, background=MAGENTA)
                prog = x.start([VELMORA, "-window-id", hex(win)])
            else:  # while it runs
                win = x.make_window(320, 240, background=MAGENTA)
                prog = x.start([VELMORA, "-window-id", hex(win)])
                wait_scene(x, win)
                x.resize_window(win, width, height)
            if refused:
                status = prog.wait(20)
                lines = prog.stderr().splitlines()
                check(status == 1, f"{what}: exit status {status}, not 1: {lines}")
                check(len(lines) == 1 and "more than OpenGL draws here" in lines[0],
                      f"{what}: its message is {lines}")
            else:
                time.sleep(1.5)  # several frames
                check(prog.running(), f"{what}: it ended: {prog.stderr()!r}")
                win = own_window(x)
                check(win and window_place(x, win) == (0, 0, width, height),
                      f"{what}: the window is at {win and window_place(x, win)}")
                prog.stop()
            if how != "-geometry":
                x.destroy_window(win)


if __name__ == "__main__":
    run_tests(globals())
