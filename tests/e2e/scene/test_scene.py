"""Velmora.dll under Wine at 1024x768: what its window shows. The lit, coloured sphere cluster
around the middle, stars on black away from it, and a picture that moves from second to second;
at the tests' fixed frame rate, the still tool's frame, pixel for pixel, kept on the window."""

import os
import subprocess
import time

from PIL import Image

import harness as h
from scene_picture import centre_stats, changed_pixels, stars_and_black

TITLE = "Orvane_VC"
W, H = 1024, 768


def test_the_window_shows_stars_around_the_lit_cluster_and_moves():
    h.write_settings("[Settings]\nWidth= 1024\nHeight= 768\n")
    prog = h.start("Velmora.dll")
    window = h.wait_window(title=TITLE, visible=True, timeout=15)
    time.sleep(1.5)

    first = h.screenshot()
    shown = first.crop((0, 0, W, H))
    mean, lit, coloured = centre_stats(shown)
    # The light colours drift through near-grey mixes now and then: colour is asked of a few pixels.
    h.check(mean > 8 and lit > 0.15 and coloured > 0.03,
            f"centre cluster: mean {mean:.1f}, lit {lit:.2f}, coloured {coloured:.2f} ({first.filename})")
    stars, black = stars_and_black(shown)
    h.check(stars > 30, f"{stars} stars away from the centre ({first.filename})")
    h.check(black > 0.8, f"black share away from the centre {black:.2f} ({first.filename})")

    time.sleep(1.0)
    second = h.screenshot().crop((0, 0, W, H))
    differing = changed_pixels(shown, second)
    h.check(differing > W * H // 100, f"{differing} pixels changed in a second")

    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "exit code after Escape")
    h.remove_settings()


def test_at_the_fixed_frame_rate_the_window_keeps_the_still_tools_frame():
    frame, rate = 90, 60
    still_path = os.path.join(h.STATE_DIR, "logs", f"still-{frame}.png")
    os.makedirs(os.path.dirname(still_path), exist_ok=True)
    subprocess.run([os.environ["VELMORA_STILL"], "--frame", str(frame), "--fps", str(rate),
                    "--size", f"{W}x{H}", "--out", still_path], check=True, timeout=60)
    still = Image.open(still_path).convert("RGB")
    h.write_settings("[Settings]\nWidth= 1024\nHeight= 768\n")
    prog = h.start("Velmora.dll", extra_env={"VELMORA_FRAME_RATE": str(rate),
                                             "VELMORA_LAST_FRAME": str(frame)})
    window = h.wait_window(title=TITLE, visible=True, timeout=15)
    last = [None]

    def shows_the_still():
        last[0] = changed_pixels(h.screenshot().crop((0, 0, W, H)), still)
        return last[0] == 0

    try:
        h.wait_until(shows_the_still, 15, f"frame {frame} on the window")
    except h.TestFailure:
        h.check(False, f"frame {frame} at {rate} fps: {last[0]} of {W * H} pixels differ from "
                       f"the still ({still_path})")
    time.sleep(1.0)  # no frame after the last: the picture stays
    h.check_equal(changed_pixels(h.screenshot().crop((0, 0, W, H)), still), 0,
                  "pixels changed a second after the last frame")
    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "exit code after Escape")
    h.remove_settings()


if __name__ == "__main__":
    h.run_tests(globals())
