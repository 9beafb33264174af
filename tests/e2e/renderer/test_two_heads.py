"""The renderer under Wine on two monitors (1024x768 and 800x600, two_heads.py), side by side or
with the second left of and lower than the primary (VELMORA_TWO_HEADS=left: negative coordinates):
one window "Orvane_VC" over both, each monitor's centre showing the lit, coloured cluster with its
own stars around it, a picture that moves on both, Escape ending renderer and host; a posted
display change or a change of a monitor's scale lays the monitors out again. A display and a Wine prefix of its own, apart from the
run's shared ones."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import two_heads  # noqa: E402

two_heads.use_state_dir(os.path.join(os.getcwd(), "two-heads"))
import harness as h  # noqa: E402
from scene_picture import centre_stats, changed_pixels, stars_and_black  # noqa: E402

TITLE, CLASS = "Orvane_VC", "OGLC_Class"
WM_DISPLAYCHANGE = 0x007E
WM_DPICHANGED = 0x02E0
LAYOUTS = {  # heads on the X screen: left, top, width, height; the first is Wine's primary
    "side": two_heads.HEADS,
    "left": [(800, 0, 1024, 768), (0, 100, 800, 600)],
}
HEADS = LAYOUTS[os.environ.get("VELMORA_TWO_HEADS", "side")]
MONITORS = two_heads.monitors_as_wine_sees(HEADS)
VIRTUAL_SCREEN = [min(m[0] for m in MONITORS), min(m[1] for m in MONITORS),
                  max(m[2] for m in MONITORS), max(m[3] for m in MONITORS)]


def heads_of(screen):
    return [screen.crop((l, t, l + w, t + h)) for l, t, w, h in HEADS]


def check_scene_on_each_head(screen, what):
    for i, head in enumerate(heads_of(screen)):
        mean, lit, coloured = centre_stats(head)
        # The light colours drift through near-grey mixes now and then: colour is asked of a few
        # pixels.
        h.check(mean > 8 and lit > 0.15 and coloured > 0.03,
                f"{what}, monitor {i}: centre mean {mean:.1f}, lit {lit:.2f}, coloured "
                f"{coloured:.2f} ({screen.filename})")
        stars, black = stars_and_black(head)
        h.check(stars > 30 and black > 0.8,
                f"{what}, monitor {i}: {stars} stars, black share {black:.2f} ({screen.filename})")


def wait_for_scene(what):
    """A screenshot once both monitors show the scene (the first frames take a moment)."""
    last = []

    def shown():
        last[:] = [h.screenshot()]
        try:
            check_scene_on_each_head(last[0], what)
        except h.TestFailure as e:
            last.append(e)
            return None
        return last[0]

    try:
        return h.wait_until(shown, 10, interval=0.5, what=f"the scene on both monitors ({what})")
    except h.TestFailure:
        raise last[-1] if len(last) > 1 else h.TestFailure(f"no screenshot ({what})") from None


def test_wine_sees_two_monitors():
    monitors = h.driver("monitors")
    h.check_equal([m["rect"] for m in monitors], MONITORS, "monitors Wine reports")


def test_one_window_over_both_monitors_shows_the_scene_on_each_and_moves():
    h.write_settings("[Settings]\nWidth= 1024\nHeight= 768\n")  # the primary, as the host writes
    prog = h.start("Velmora.dll")
    window = h.wait_window(title=TITLE, cls=CLASS, visible=True, timeout=15)
    h.check_equal(window["rect"], VIRTUAL_SCREEN, "window rectangle")
    h.check_equal(len(h.find_windows(title=TITLE)), 1, "windows titled Orvane_VC")
    first = wait_for_scene("first look")
    time.sleep(1.0)
    second = h.screenshot()
    for i, (a, b) in enumerate(zip(heads_of(first), heads_of(second))):
        h.check(changed_pixels(a, b) > a.width * a.height // 100,
                f"monitor {i}: the picture did not move in a second ({second.filename})")

    # Moved off its place, then a display change (as Windows sends when a monitor comes or goes):
    # laid out again, the window covers both monitors once more and goes on.
    h.driver("place", window["hwnd"], 0, 0, 1024, 768)
    h.check_equal(h.window_info(window["hwnd"])["rect"], [0, 0, 1024, 768], "window placed")
    h.driver("post", window["hwnd"], WM_DISPLAYCHANGE, 32, (768 << 16) | 1024)
    time.sleep(0.5)
    h.check(prog.running(), "the renderer ended on WM_DISPLAYCHANGE")
    h.check_equal(h.window_info(window["hwnd"])["rect"], VIRTUAL_SCREEN,
                  "window rectangle after WM_DISPLAYCHANGE")
    wait_for_scene("after WM_DISPLAYCHANGE")
    # A monitor's scale changed: the window stays over the monitors, not where the message says.
    h.driver("place", window["hwnd"], 0, 0, 1024, 768)
    h.driver("post", window["hwnd"], WM_DPICHANGED, (144 << 16) | 144, 0)
    time.sleep(0.5)
    h.check(prog.running(), "the renderer ended on WM_DPICHANGED")
    h.check_equal(h.window_info(window["hwnd"])["rect"], VIRTUAL_SCREEN,
                  "window rectangle after WM_DPICHANGED")

    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "exit code after Escape")
    h.wait_gone(title=TITLE, timeout=2)


def test_escape_ends_renderer_and_host():
    h.remove_settings()
    host = h.start("Velmora.scr", ["/s"])
    window = h.wait_window(title=TITLE, cls=CLASS, visible=True, timeout=20)
    h.check_equal(window["rect"], VIRTUAL_SCREEN, "renderer window rectangle under the host")
    # The host still writes the primary monitor's size.
    settings = h.read_settings()
    h.check(re.search(rb"Width *= *1024\r\n", settings) and re.search(rb"Height *= *768\r\n", settings),
            f"the host's settings file: {settings!r}")
    wait_for_scene("under the host")
    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(host.wait(5), 0, "host exit code after Escape")
    h.wait_gone(title=TITLE, timeout=2)
    h.check_equal(h.find_windows(title="Orvane_Main"), [], "host window left")


if __name__ == "__main__":
    two_heads.up(HEADS)
    try:
        h.run_tests(globals())
    finally:
        two_heads.down()
