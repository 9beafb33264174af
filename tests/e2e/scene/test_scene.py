"""Velmora.dll under Wine at 1024x768: what its window shows. The lit, coloured sphere cluster
around the middle, stars on black away from it, and a picture that moves from second to second."""

import time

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


if __name__ == "__main__":
    h.run_tests(globals())
