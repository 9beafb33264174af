"""A frame velmora draws on a window equals, pixel for pixel, the still tool's off-screen frame for
the same clock readings: velmora given a fixed frame rate draws frames 1 to N and stops, and the
window then shows what `velmora_still --frame N` writes. After a resize the next frame is the still
of the new size: the projection takes the window's new shape."""

import os
import signal
import subprocess

from PIL import Image

from test_window import own_window
from xsession import (STILL, VELMORA, TestFailure, XSession, check, differing_pixels, run_tests,
                      wait_until)

CASES = [  # (width, height, frame, frame rate)
    (640, 480, 1, 60),
    (640, 480, 240, 60),
    (320, 240, 90, 30),
]


def still_frame(x, width, height, frame, rate):
    png = os.path.join(x.folder, f"still-{width}x{height}-{frame}-{rate}.png")
    subprocess.run([STILL, "--frame", str(frame), "--fps", str(rate), "--size",
                    f"{width}x{height}", "--out", png], check=True, timeout=60)
    return Image.open(png).convert("RGB")


def wait_for_still(x, win, still, what):
    last = [None]

    def same_as_still():
        try:
            last[0] = differing_pixels(x.screenshot(win), still)
        except subprocess.CalledProcessError:  # not on the screen yet
            return False
        return last[0] == 0

    try:
        wait_until(same_as_still, 15, what)
    except TestFailure:
        w, h = still.size
        check(False, f"{what}: {last[0]} of {w * h} pixels differ")


def test_window_frame_equals_the_still_frame():
    with XSession() as x:
        for width, height, frame, rate in CASES:
            what = f"frame {frame} at {rate} fps, {width}x{height}"
            still = still_frame(x, width, height, frame, rate)
            win = x.make_window(width, height, background=0xff00ff)
            prog = x.start([VELMORA, "-window-id", hex(win), "-delay", "0"],
                           extra_env={"VELMORA_FRAME_RATE": str(rate),
                                      "VELMORA_LAST_FRAME": str(frame)})
            wait_for_still(x, win, still, what)
            prog.proc.terminate()
            check(prog.wait(5) == -signal.SIGTERM, f"{what}: not ended by SIGTERM")
            x.destroy_window(win)


def test_frame_after_a_resize_equals_the_still_of_the_new_size():
    """Frame 1 at the first size, a resize during the pause after it, then frame 2: it equals the
    still of frame 2 at the new size, in a window it is given (a preview resized with its settings
    window) and in its own, widened and made taller."""
    rate = 1  # frame n at n seconds of the clock
    pause_us = 3000000  # time to see frame 1 and resize before frame 2
    cases = [("window-id", (320, 240), (640, 240)), ("own window", (320, 240), (300, 400))]
    with XSession() as x:
        for how, first, resized in cases:
            what = f"{how} from {first[0]}x{first[1]} to {resized[0]}x{resized[1]}"
            env = {"VELMORA_FRAME_RATE": str(rate), "VELMORA_LAST_FRAME": "2"}
            if how == "window-id":
                win = x.make_window(*first, background=0xff00ff)
                prog = x.start([VELMORA, "-window-id", hex(win), "-delay", str(pause_us)],
                               extra_env=env)
            else:
                prog = x.start([VELMORA, "-geometry", f"{first[0]}x{first[1]}", "-delay",
                                str(pause_us)], extra_env=env)
                win = wait_until(lambda: own_window(x), 10, "its own window")
            wait_for_still(x, win, still_frame(x, *first, 1, rate), f"{what}: frame 1")
            x.resize_window(win, *resized)
            wait_for_still(x, win, still_frame(x, *resized, 2, rate), f"{what}: frame 2")
            prog.stop()
            if how == "window-id":
                x.destroy_window(win)


if __name__ == "__main__":
    run_tests(globals())
