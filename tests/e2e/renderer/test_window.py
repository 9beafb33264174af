"""Velmora.dll under Wine on the 1280x1024 display: its window, its size from the settings file,
input that must not end it, the ways it ends, its debug line and what the screen shows."""

import re
import time

import harness as h

TITLE, CLASS = "Orvane_VC", "OGLC_Class"
WS_POPUP, WS_VISIBLE, WS_CLIPSIBLINGS = 0x80000000, 0x10000000, 0x04000000
WS_EX_TOPMOST = 0x00000008
WHITE = (255, 255, 255)  # the display's root window


def start_renderer(settings=None, debug=None):
    """Starts Velmora.dll with the given settings file text (None: no file) and returns
    (program, its visible window)."""
    if settings is None:
        h.remove_settings()
    else:
        h.write_settings(settings)
    prog = h.start("Velmora.dll", debug=debug)
    window = h.wait_window(title=TITLE, cls=CLASS, visible=True, timeout=15)
    return prog, window


def end_with_escape(prog, window):
    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(prog.wait(5), 0, "exit code after Escape")
    h.wait_gone(title=TITLE, timeout=2)


def test_without_settings_file_the_window_is_1024x768_borderless_at_the_origin():
    prog, w = start_renderer(debug="+debugstr")
    h.check_equal(w["rect"], [0, 0, 1024, 768], "window rectangle")
    h.check_equal(w["client"], [0, 0, 1024, 768], "client rectangle (no caption or border)")
    # Windows adds WS_CLIPSIBLINGS to every top-level window; nothing else but WS_POPUP is ours.
    h.check_equal(hex(int(w["style"], 16) & ~WS_CLIPSIBLINGS), hex(WS_POPUP | WS_VISIBLE), "style")
    h.check(int(w["exstyle"], 16) & WS_EX_TOPMOST == 0, f"topmost: exstyle {w['exstyle']}")
    h.check_equal(len(h.find_windows(title=TITLE)), 1, "windows titled Orvane_VC")

    h.wait_until(lambda: "BPP" in prog.debug_output(), 5, what="the debug line")
    line = re.fullmatch(r"PixelFormat Selected: (\d+)\nBPP: (\d+)\n", prog.debug_output())
    h.check(line is not None, f"debug output: {prog.debug_output()!r}")
    h.check(int(line.group(1)) > 0, f"pixel format index {line.group(1)}")
    h.check_equal(int(line.group(2)), h.driver("screen")[0]["bpp"], "BPP (the desktop's depth)")

    def white_in_window(screen):
        return sum(n for n, c in screen.crop((0, 0, 1024, 768)).getcolors(1 << 24) if c == WHITE)

    # The first frames of a freshly started renderer can take a moment to reach the screen.
    shots = []
    def covered():
        shots.append(h.screenshot())
        return white_in_window(shots[-1]) < 1024 * 768 // 100
    try:
        h.wait_until(covered, 5, interval=0.25, what="the window covering 0,0-1024,768")
    except h.TestFailure:
        raise h.TestFailure(f"the window does not cover 0,0-1024,768 ({shots[-1].filename})")
    screen = shots[-1]
    outside = h.region_colours(screen, (1024, 0, 1280, 1024)) | h.region_colours(screen, (0, 768, 1024, 1024))
    h.check_equal(outside, {WHITE}, f"screen outside the window ({screen.filename})")
    end_with_escape(prog, w)


SIZES = [
    # settings file text, expected window size
    ("[Settings]\nWidth= 800\n", (800, 768)),
    ("[Settings]\nWidth= 0\nHeight= 0\n", (1024, 768)),
    ("[Settings]\nWidth= 640\nHeight= 480\n", (640, 480)),
    ("[Settings]\nHeight= 600\n", (1024, 600)),
    ("[Other]\nWidth= 640\n", (1024, 768)),
    # saved by an editor as "Unicode" or as UTF-8 with a mark
    (b"\xff\xfe" + "[Settings]\r\nWidth= 640\r\nHeight= 480\r\n".encode("utf-16-le"), (640, 480)),
    (b"\xef\xbb\xbf[Settings]\r\nWidth= 800\r\nHeight= 600\r\n", (800, 600)),
]


def test_window_size_comes_from_the_settings_file():
    for text, (width, height) in SIZES:
        prog, w = start_renderer(text)
        h.check_equal(w["rect"], [0, 0, width, height], f"window rectangle for {text!r}")
        h.check_equal(w["client"], [0, 0, width, height], f"client rectangle for {text!r}")
        end_with_escape(prog, w)


def test_mouse_and_other_keys_leave_it_running():
    prog, w = start_renderer()
    hwnd = w["hwnd"]
    inputs = [
        ("move", hwnd, 300, 200), ("move", hwnd, 700, 500), ("cursor", 640, 480),
        ("click", hwnd, 100, 100), ("mousedown", hwnd, 500, 400), ("mouseup", hwnd, 500, 400),
        ("post", hwnd, 0x0204, 0x0002, 0x00640064),  # WM_RBUTTONDOWN
        ("post", hwnd, 0x0205, 0, 0x00640064),       # WM_RBUTTONUP
        ("key", hwnd, "SPACE", "RETURN", "A", "F1", "LEFT", "TAB", "BACK"),
        ("sendkey", hwnd, "SPACE", "Q", "RETURN"),
    ]
    for step in inputs:
        what = " ".join(str(word) for word in step if word != hwnd)
        h.driver(*step)
        time.sleep(0.2)
        # The window first: a window that goes ends the process a moment later.
        windows = [found["hwnd"] for found in h.find_windows(title=TITLE)]
        h.check_equal(windows, [hwnd], f"renderer windows after {what}")
        h.check(prog.running(), f"the renderer ended after {what} (exit code {prog.exit_code})")
    end_with_escape(prog, w)


def lit_share(image, box):
    """Share of pixels in the box brighter than the black background."""
    part = image.crop(box)
    return sum(n for n, c in part.getcolors(1 << 24) if max(c) > 24) / (part.width * part.height)


def test_viewport_follows_wm_size():
    prog, w = start_renderer()
    time.sleep(0.5)
    before = h.screenshot()
    h.check(lit_share(before, (0, 0, 1024, 768)) > 0.01, f"nothing drawn ({before.filename})")
    # The viewport's origin is the lower left: 512x384 puts the picture in that quarter.
    h.driver("post", w["hwnd"], 0x0005, 0, (384 << 16) | 512)  # WM_SIZE
    time.sleep(0.5)
    after = h.screenshot()
    h.check(lit_share(after, (0, 384, 512, 768)) > 0.01, f"lower left quarter empty ({after.filename})")
    # Wide points are not cut at the viewport's edge: leave them a few pixels.
    margin = 4
    h.check_equal(lit_share(after, (0, 0, 1024, 384 - margin)), 0.0,
                  f"lit share of the upper half ({after.filename})")
    h.check_equal(lit_share(after, (512 + margin, 384, 1024, 768)), 0.0,
                  f"lit share right of it ({after.filename})")
    h.driver("post", w["hwnd"], 0x0005, 0, 1024)  # height 0
    time.sleep(0.3)
    h.check(prog.running(), "the renderer ended after WM_SIZE with height 0")
    end_with_escape(prog, w)


def test_each_way_of_ending_leaves_no_window_and_exit_code_0():
    for command in (["key", "ESCAPE"], ["sendkey", "ESCAPE"], ["close"], ["sysclose"]):
        prog, w = start_renderer()
        h.driver(command[0], w["hwnd"], *command[1:])
        h.check_equal(prog.wait(5), 0, f"exit code after {command}")
        h.check_equal(h.find_windows(title=TITLE), [], f"windows left after {command}")


if __name__ == "__main__":
    h.run_tests(globals())
