"""The renderer under Wine on a mirrored pair of monitors: a 640x480 projector cloning the top-left
of the 1024x768 primary (two Xinerama heads at 0,0, two_heads.py). Wine reports both; the renderer
counts the mirror as no monitor of its own, so its window is the primary's size with one scene
centred on it and no second, small scene in its corner. A display and a Wine prefix of its own,
apart from the run's shared ones."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import two_heads  # noqa: E402

two_heads.use_state_dir(os.path.join(os.getcwd(), "mirrored"))
import harness as h  # noqa: E402
from scene_picture import centre_stats  # noqa: E402

TITLE, CLASS = "Orvane_VC", "OGLC_Class"
PRIMARY, MIRROR = (0, 0, 1024, 768), (0, 0, 640, 480)


def crop(screen, rect):
    left, top, width, height = rect
    return screen.crop((left, top, left + width, top + height))


def test_wine_reports_both_monitors():
    monitors = h.driver("monitors")
    h.check_equal(sorted(m["rect"] for m in monitors), [[0, 0, 640, 480], [0, 0, 1024, 768]],
                  "monitors Wine reports")


def test_one_scene_over_the_mirrored_monitors():
    h.write_settings("[Settings]\nWidth= 1024\nHeight= 768\n")  # the primary, as the host writes
    prog = h.start("Velmora.dll")
    window = h.wait_window(title=TITLE, cls=CLASS, visible=True, timeout=15)
    h.check_equal(window["rect"], [0, 0, 1024, 768], "window rectangle")
    last = []

    def one_scene():
        screen = h.screenshot()
        whole, corner = centre_stats(crop(screen, PRIMARY)), centre_stats(crop(screen, MIRROR))
        last[:] = [f"the primary's centre: mean {whole[0]:.1f}, lit {whole[1]:.2f}; the mirror's "
                   f"centre: lit {corner[1]:.2f} ({screen.filename})"]
        # The cluster lights the primary's centre; the mirror's centre lies near its edge.
        return whole[0] > 8 and whole[1] > 0.15 and corner[1] < 0.1

    try:
        h.wait_until(one_scene, 10, interval=0.5, what="one scene over the mirrored monitors")
    except h.TestFailure:
        raise h.TestFailure("; ".join(last)) from None
    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "exit code after Escape")


if __name__ == "__main__":
    two_heads.up([PRIMARY, MIRROR])
    try:
        h.run_tests(globals())
    finally:
        two_heads.down()
