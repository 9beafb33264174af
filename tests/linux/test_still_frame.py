"""A frame velmora draws on a window equals, pixel for pixel, the still tool's off-screen frame for
the same clock readings: velmora given a fixed frame rate draws frames 1 to N and stops, and the
window then shows what `velmora_still --frame N` writes."""

import os
import signal
import subprocess

from PIL import Image

from xsession import (STILL, VELMORA, TestFailure, XSession, check, differing_pixels, run_tests,
                      wait_until)

CASES = [  # (width, height, frame, frame rate)
    (640, 480, 1, 60),
    (640, 480, 240, 60),
    (320, 240, 90, 30),
]


def test_window_frame_equals_the_still_frame():
    with XSession() as x:
        for width, height, frame, rate in CASES:
            what = f"frame {frame} at {rate} fps, {width}x{height}"
            still_png = os.path.join(x.folder, f"still-{frame}.png")
            subprocess.run([STILL, "--frame", str(frame), "--fps", str(rate), "--size",
                            f"{width}x{height}", "--out", still_png], check=True, timeout=60)
            still = Image.open(still_png).convert("RGB")

            win = x.make_window(width, height, background=0xff00ff)
            prog = x.start([VELMORA, "-window-id", hex(win), "-delay", "0"],
                           extra_env={"VELMORA_FRAME_RATE": str(rate),
                                      "VELMORA_LAST_FRAME": str(frame)})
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
                check(False, f"{what}: {last[0]} of {width * height} pixels differ")
            prog.proc.terminate()
            check(prog.wait(5) == -signal.SIGTERM, f"{what}: not ended by SIGTERM")
            x.destroy_window(win)


if __name__ == "__main__":
    run_tests(globals())
