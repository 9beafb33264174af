"""The test driver finds, reads and closes windows of another Wine process, under the test's
locale: the other tests rely on exactly these answers."""

import harness as h

JAPANESE_TITLE = "\u25a0Velmora\u25a0"  # a title with characters outside Latin-1


def test_code_page_follows_the_locale():
    expected = {"ja_JP.UTF-8": 932, "en_US.UTF-8": 1252}[h.LOCALE]
    h.check_equal(h.driver("codepage")[0]["acp"], expected, "code page of a driver process")


def test_finds_a_window_by_title_and_class_and_reads_it():
    window, proc = h.parent_window(152, 112, title=JAPANESE_TITLE, x=40, y=30)
    found = h.find_window(title=JAPANESE_TITLE, cls="VelmoraTestParent")
    h.check(found is not None, "the parent window is not found by its title and class")
    h.check_equal(found["hwnd"], window["hwnd"], "hwnd")
    h.check_equal(found["title"], JAPANESE_TITLE, "title")
    h.check_equal(found["client"], [0, 0, 152, 112], "client rect")
    h.check_equal(found["rect"], [40, 30, 192, 142], "window rect")
    h.check(found["visible"] and found["enabled"], "visible and enabled")
    h.check_equal(h.find_windows(title=JAPANESE_TITLE, cls="OtherClass"), [], "a class filter")
    h.check_equal(h.children(window["hwnd"]), [], "children of a bare window")


def test_close_ends_the_window_and_its_process():
    window, proc = h.parent_window(100, 80)
    h.driver("close", window["hwnd"])
    h.wait_gone(title=window["title"], timeout=5)
    h.check_equal(proc.wait(5), 0, "exit code of the parent process")


def test_a_key_that_ends_its_window_counts_as_pressed():
    # The renderer ends on Escape's key-down, while the key is still held: the key-up then finds
    # no window, which is no failure of the key; a key for a window already gone is one.
    window, proc = h.parent_window(100, 80, ends_on_escape=True)
    h.driver("key", window["hwnd"], "ESCAPE")
    h.check_equal(proc.wait(5), 0, "exit code of the parent process")
    code, _ = h.driver("key", window["hwnd"], "ESCAPE", check_exit=False)
    h.check_equal(code, 1, "driver result for a key to a window that is gone")


def test_a_missing_window_is_reported():
    code, items = h.driver("info", "0x7ffff0", check_exit=False)
    h.check_equal((code, items), (1, []), "driver result for no such window")
    code, _ = h.driver("wait", "--title", "no such window", "--timeout", 200, check_exit=False)
    h.check_equal(code, 1, "driver wait result on timeout")


# A command short of its words is refused with its own usage before it touches any window; a
# word that names no command is refused too.
BAD_USAGE = [
    (("frobnicate",), "unknown command frobnicate"),
    (("info",), "usage: info HWND"),
    (("mousedown", "0x10", "5"), "usage: mousedown HWND X Y"),
    (("place", "0x10", "1", "2", "3"), "usage: place HWND X Y W H"),
    (("cursor", "5"), "usage: cursor X Y"),
    (("string", "C:\\windows\\system32\\user32.dll"), "usage: string FILE ID"),
    (("parent", "100"), "usage: parent W H"),
]


def test_bad_usage_is_refused_with_the_command_s_usage():
    for words, message in BAD_USAGE:
        try:
            h.driver(*words)
        except h.DriverError as error:
            h.check_equal(error.code, 2, f"exit code of {words}")
            h.check(any(message in line for line in error.own), f"{words}: {error.own}")
        else:
            h.check(False, f"{words} was not refused")


def test_capture_copies_the_window_pixels():
    window, proc = h.parent_window(64, 48, title="capture me")
    image = h.capture_window(window["hwnd"], h.STATE_DIR + "/logs/capture-me.bmp", client=True)
    h.check_equal(image.size, (64, 48), "bitmap size")
    h.check_equal(h.region_colours(image, (0, 0, 64, 48)), {(128, 128, 128)}, "colours (grey brush)")
    screen = h.screenshot()
    h.check_equal(screen.size, h.SCREEN_SIZE, "screen size")
    h.check_equal(h.region_colours(screen, (0, 0, 64, 48)), {(128, 128, 128)}, "colours on screen")


if __name__ == "__main__":
    h.run_tests(globals())
