"""Velmora.scr's switches under Wine: what each one starts, writes and shows; the message box when
the renderer is missing; the single-instance marks."""

import os
import time

import harness as h
import host_common as c
import user_texts

DIALOG_MARK = "\u25a0Velmora\u25a0"
MESSAGE = user_texts.for_locale(h.LOCALE)["renderer_missing"]  # in the locale's language
SS_TYPEMASK, SS_ICON, STM_GETICON = 0x1F, 0x3, 0x171


def run_until_escape(prog):
    """Waits for the renderer's window, presses Escape in it and waits for the host's end."""
    vc = h.wait_window(title="Orvane_VC", timeout=15)
    h.check(prog.running(), "the host ended while the renderer runs")
    h.driver("key", vc["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "host exit code")


def test_switch_table():
    # (arguments, what happens): "run" starts the renderer after writing the size, "dialog" opens
    # the settings dialog, "end" ends after creating the folder, "gone" ends before it.
    cases = [("/s", "run"), ("/S", "run"), ("-s", "run"), ("", "run"),
             ("/c", "dialog"), ("/c:123", "dialog"),
             ("/a 1", "end"), ("s", "end"),
             ("/p 123", "gone"), ("/p:123", "gone")]  # 123 names no window
    for arguments, outcome in cases:
        what = f"{arguments!r}: "
        c.remove_settings_folder()
        prog = h.start("Velmora.scr", arguments.split(" ") if arguments else [])
        if outcome == "run":
            run_until_escape(prog)
        elif outcome == "dialog":
            dialog = h.wait_window(title=DIALOG_MARK, timeout=10, visible=True)
            h.check(prog.running(), what + "the host ended with its dialog open")
            h.driver("close", dialog["hwnd"])
            h.check_equal(prog.wait(10), 0, what + "exit code")
        else:
            h.check_equal(prog.wait(10), 0, what + "exit code")
        h.check_equal(os.path.isdir(h.SETTINGS_DIR), outcome != "gone", what + "settings folder made")
        written = os.path.exists(h.SETTINGS_FILE) and b"Width= 1280" in h.read_settings()
        h.check_equal(written, outcome == "run", what + "Width written")
        h.check_equal(h.find_windows(title="Orvane_VC"), [], what + "renderer windows left")
        h.check_equal(h.find_windows(cls="#32770"), [], what + "message boxes left")


def test_missing_renderer_shows_the_message_box():
    folder = c.bin_copy("no renderer", renderer="missing")
    for arguments in (["/s"], ["/c"], ["/a", "1"], []):
        what = f"{arguments}: "
        c.remove_settings_folder()
        prog = h.start(os.path.join(folder, "Velmora.scr"), arguments, debug="+cursor")
        box = h.wait_window(cls="#32770", timeout=10, visible=True)
        h.check_equal(box["title"], "Velmora", what + "caption")
        if arguments == ["/s"]:
            shot = h.screenshot(os.path.join(h.STATE_DIR, "logs", f"missing-renderer {h.LOCALE}.png"))
            l, t, r, b = box["rect"]
            h.check(len(h.region_colours(shot, (l, t, r, b))) > 2, "the box is on screen")
        controls = [w for w in h.children(box["hwnd"]) if w["visible"]]
        texts = [w["text"] for w in controls if w["class"] == "Static"]
        h.check(MESSAGE in texts, what + f"message text among {texts}")
        buttons = [w["text"] for w in controls if w["class"] == "Button"]
        h.check_equal(buttons, ["OK"], what + "buttons")
        # The box keeps its icon control; it must hold no icon.
        icons = [h.driver("send", w["hwnd"], STM_GETICON, 0, 0)[0]["result"] for w in controls
                 if w["class"] == "Static" and int(w["style"], 16) & SS_TYPEMASK == SS_ICON]
        h.check(all(icon == 0 for icon in icons), what + f"icons shown: {icons}")
        h.check(prog.running(), what + "the host waits for the box")
        h.check_equal(h.find_windows(title=DIALOG_MARK), [], what + "settings dialog")
        ok = next(w for w in controls if w["class"] == "Button")
        h.driver("click", ok["hwnd"])
        h.check_equal(prog.wait(5), 0, what + "exit code")
        h.check(os.path.isdir(h.SETTINGS_DIR), what + "settings folder made before the test")
        h.check(not os.path.exists(h.SETTINGS_FILE), what + "nothing written")
        h.check_equal(c.cursor_calls(prog, box["tid"]), [], what + "cursor calls")


def wait_for_missing_renderer_box(prog):
    """Waits for the missing-renderer box, checks its text and closes it with its OK button."""
    box = h.wait_window(cls="#32770", timeout=10, visible=True)
    controls = [w for w in h.children(box["hwnd"]) if w["visible"]]
    texts = [w["text"] for w in controls if w["class"] == "Static"]
    h.check(MESSAGE in texts, f"message text among {texts}")
    h.driver("click", next(w for w in controls if w["class"] == "Button")["hwnd"])
    h.check_equal(prog.wait(5), 0, "exit code after the box")


def test_renderer_found_in_a_folder_that_no_code_page_spells():
    # Japanese and Korean: neither code page 1252 nor 932 can spell the folder's name.
    cases = [("real", ["/s"], "run"), ("real", ["/c"], "dialog"),
             ("missing", ["/c"], "box"), ("folder", ["/s"], "box")]
    for renderer, arguments, outcome in cases:
        what = f"{renderer} renderer, {arguments}: "
        folder = c.bin_copy(f"ベルモラ 한글 {renderer}", renderer=renderer)
        h.remove_settings()
        prog = h.start(os.path.join(folder, "Velmora.scr"), arguments)
        if outcome == "box":
            wait_for_missing_renderer_box(prog)
        elif outcome == "run":
            vc = h.wait_window(title="Orvane_VC", timeout=15)
            h.check_equal(h.find_windows(cls="#32770"), [], what + "message boxes")
            h.check(h.find_window(title="Orvane_Main") is not None, what + "the run-mode window")
            h.driver("key", vc["hwnd"], "ESCAPE")
            h.check_equal(prog.wait(5), 0, what + "host exit code")
        else:
            dialog = h.wait_window(title=DIALOG_MARK, timeout=10, visible=True)
            h.check_equal(h.find_windows(cls="#32770"), [], what + "message boxes")
            h.driver("close", dialog["hwnd"])
            h.check_equal(prog.wait(10), 0, what + "exit code")
        h.check_equal(h.find_windows(title="Orvane_VC"), [], what + "renderer windows left")


def test_second_instance_ends_silently():
    h.remove_settings()
    first = h.start("Velmora.scr", ["/s"])
    h.wait_window(title="Orvane_VC", timeout=15)
    h.wait_window(title="Orvane_Main", timeout=5)
    for arguments in (["/s"], [], ["/c"]):
        second = h.start("Velmora.scr", arguments, debug="+cursor")
        h.check_equal(second.wait(10), 0, f"{arguments}: exit code of the second host")
        h.check("NtUserShowCursor" not in second.stderr(), f"{arguments}: the second host hid the cursor")
        h.check_equal(len(h.find_windows(title="Orvane_Main")), 1, "run-mode windows")
        h.check_equal(len(h.find_windows(title="Orvane_VC")), 1, "renderer windows")
        h.check_equal(h.find_windows(title=DIALOG_MARK), [], "settings dialog")
        h.check_equal(h.find_windows(cls="#32770"), [], "message boxes")

    # A preview start while the run-mode window exists ends at once and puts nothing in its parent.
    parent, _ = h.parent_window(152, 112)
    preview = h.start("Velmora.scr", ["/p", str(int(parent["hwnd"], 16))])
    h.check_equal(preview.wait(10), 0, "exit code of the preview")
    h.check_equal(h.children(parent["hwnd"]), [], "children of the preview's parent")

    vc = h.find_window(title="Orvane_VC")
    h.driver("key", vc["hwnd"], "ESCAPE")
    h.check_equal(first.wait(5), 0, "exit code of the first host")


def test_settings_dialog_mark_stops_every_switch():
    h.remove_settings()
    mark, _ = h.parent_window(200, 100, title=DIALOG_MARK)
    h.check_equal(h.find_window(title=DIALOG_MARK)["hwnd"], mark["hwnd"], "the mark window")
    parent, _ = h.parent_window(152, 112)
    for arguments in (["/s"], [], ["/p", str(int(parent["hwnd"], 16))]):
        prog = h.start("Velmora.scr", arguments)
        h.check_equal(prog.wait(10), 0, f"{arguments}: exit code")
        h.check_equal(h.find_windows(title="Orvane_Main"), [], f"{arguments}: run-mode window")
        h.check_equal(h.find_windows(title="Orvane_VC"), [], f"{arguments}: renderer window")
    h.check(not os.path.exists(h.SETTINGS_FILE), "nothing written")
    h.check_equal(h.children(parent["hwnd"]), [], "children of the preview's parent")


def test_size_is_written_before_the_renderer_starts():
    h.check_equal(tuple(h.driver("screen")[0][k] for k in ("width", "height")), h.SCREEN_SIZE,
                  "the test display")
    folder = c.bin_copy("stand-in renderer", renderer="stand_in")
    report = os.path.join(folder, "settings at start.ini")
    h.write_settings("[Settings]\r\nWidth= 640\r\nHeight= 480\r\n")
    prog = h.start(os.path.join(folder, "Velmora.scr"), ["/s"], extra_env=c.stand_in_env(report=report))
    h.wait_window(title="Orvane_VC", timeout=15)
    with open(report, "rb") as f:
        seen = f.read()
    h.check(b"Width= 1280\r\n" in seen and b"Height= 1024\r\n" in seen,
            f"the settings file as the renderer found it: {seen!r}")
    vc = h.find_window(title="Orvane_VC")
    h.driver("key", vc["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "exit code")


if __name__ == "__main__":
    h.run_tests(globals())
