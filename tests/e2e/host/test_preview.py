"""The preview under Wine: a child of the window whose handle follows /p, covering it, gone with
it; and its picture, painted into a bitmap by the preview probe (Wine does not show another
process's child window on screen)."""

import os

from PIL import Image, ImageChops

import harness as h
import host_common as c

WS_CHILD = 0x40000000
WS_CAPTION, WS_THICKFRAME, WS_BORDER, WS_SYSMENU = 0xC00000, 0x40000, 0x800000, 0x80000
STILL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets",
                     "preview_still.jpg")
TOLERANCE = 3  # our decoder and PIL's may round a channel differently


def preview_child(parent_hwnd, timeout=10):
    return h.wait_until(lambda: next((w for w in h.children(parent_hwnd)
                                      if w["text"] == "Preview Window"), None),
                        timeout, interval=0.1, what="the preview window in its parent")


def test_preview_is_a_child_covering_its_parent_and_goes_with_it():
    folder = c.bin_copy("preview without renderer", renderer="missing")
    cases = [((152, 112), "/p {}"), ((152, 112), "/p:{}"), ((320, 240), "/p {}")]
    for (width, height), form in cases:
        what = f"{form} in {width}x{height}: "
        c.remove_settings_folder()
        parent, parent_prog = h.parent_window(width, height, x=30, y=40)
        arguments = form.format(int(parent["hwnd"], 16)).split(" ")
        prog = h.start(os.path.join(folder, "Velmora.scr"), arguments)
        child = preview_child(parent["hwnd"])
        h.check_equal(int(child["parent"], 16), int(parent["hwnd"], 16), what + "parent")
        h.check(int(child["style"], 16) & WS_CHILD, what + "WS_CHILD in " + child["style"])
        h.check_equal(int(child["style"], 16) & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_SYSMENU),
                      0, what + "border bits")
        ox, oy = parent["client_origin"]
        h.check_equal(child["rect"], [ox, oy, ox + width, oy + height], what + "rectangle")
        h.check(child["visible"], what + "shown")
        h.check_equal(h.find_windows(cls="#32770"), [], what + "message box")
        h.check(not os.path.exists(h.SETTINGS_DIR), what + "settings folder made")
        h.check(prog.running(), what + "the preview runs")
        h.driver("close", parent["hwnd"])  # the parent goes, and the preview with it
        h.check_equal(prog.wait(5), 0, what + "exit code")
        parent_prog.wait(5)


def test_digits_after_a_long_fraction_name_no_window():
    # The handle's digits after 330 zeros are a tiny fraction, not the handle: the host ends.
    parent, parent_prog = h.parent_window(152, 112, x=30, y=40)
    junk = "0." + "0" * 330 + str(int(parent["hwnd"], 16))
    prog = h.start("Velmora.scr", ["/p", junk])
    h.check_equal(prog.wait(5), 0, "host exit code")
    h.check_equal([w for w in h.children(parent["hwnd"]) if w["text"] == "Preview Window"], [],
                  "preview windows in the parent")
    h.driver("close", parent["hwnd"])
    parent_prog.wait(5)


def test_preview_paints_the_still_at_its_natural_size():
    still = Image.open(STILL).convert("RGB")
    h.check_equal(still.size, (152, 112), "the still's size")
    for width, height in ((152, 112), (200, 150), (100, 80)):
        what = f"{width}x{height}: "
        out = os.path.join(h.STATE_DIR, "logs", f"preview {width}x{height}.bmp")
        prog = h.start("preview_probe.exe", [str(width), str(height), h.windows_path(out)])
        h.check_equal(prog.wait(20), 0, what + "probe exit code")
        geometry = prog.stdout().strip()
        h.check_equal(geometry, f'{{"child": 1, "width": {width}, "height": {height}}}',
                      what + "geometry")
        painted = Image.open(out).convert("RGB")
        shown_w, shown_h = min(width, 152), min(height, 112)
        diff = ImageChops.difference(painted.crop((0, 0, shown_w, shown_h)),
                                     still.crop((0, 0, shown_w, shown_h)))
        worst = max(high for _, high in diff.getextrema())
        h.check(worst <= TOLERANCE, what + f"the still differs by up to {worst}")
        beyond = [box for box in ((shown_w, 0, width, height), (0, shown_h, width, height))
                  if box[0] < box[2] and box[1] < box[3]]
        for box in beyond:
            h.check_equal(h.region_colours(painted, box), {(0, 0, 0)}, what + f"black in {box}")


if __name__ == "__main__":
    h.run_tests(globals())
