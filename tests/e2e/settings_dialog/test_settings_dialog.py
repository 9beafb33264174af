"""The settings dialog: Velmora.scr /c under Wine, worked with the test driver like a person would.
The layout is checked in pixels at the display's 96 dots per inch (15 twips a pixel)."""

import contextlib
import json
import os
import shutil
import subprocess
import time

import harness as h
import sound
import user_texts

CAPTION = "\u25a0Velmora\u25a0"
HOST = "Velmora.scr"
TPP = 15  # twips per pixel at 96 dpi
TEXTS = user_texts.for_locale(h.LOCALE)  # the test's locale sets the interface language too
LANGUAGE = "ja" if h.LOCALE.startswith("ja") else "en"
CHOOSER_TITLE = TEXTS["chooser_title"]
MUSIC_DIR = os.path.join(h.DRIVE_C, "My Music")
# The whole screen, and the dialog alone: the picture of the dialog in docs/windows.md and on the
# home page, one for each interface language (docs/images/settings-dialog-<ja|en>.png).
SCREENSHOT = os.path.join(h.STATE_DIR, "logs", f"settings-dialog-screen-{LANGUAGE}.png")
DIALOG_PICTURE = os.path.join(h.STATE_DIR, "logs", f"settings-dialog-{LANGUAGE}.png")
CURSOR_IMAGE = os.path.abspath("velmora_cursor_image")  # built beside this test's CTest folder

SET, CANCEL, FILE_BUTTON = TEXTS["set"], TEXTS["cancel"], "..."
KIND_LABELS = TEXTS["kinds"]
REPEAT_LABEL = TEXTS["repeat_track"]
MARKER_OFF, MARKER_ON = "\u25cb", "\u25cf"

# (what, position in twips, size in twips or None when the control sizes itself)
ON_DIALOG = [
    ("panel", (180, 180), (7155, 2595)),
    (SET, (2100, 2880), (1575, 495)),
    (CANCEL, (3780, 2880), (1515, 495)),
    ("credit", (2160, 3480), None),
]
IN_PANEL = [
    (TEXTS["music_title"], (300, 300), (1665, 195)),
    ("marker 1", (420, 780), (195, 195)),
    (KIND_LABELS[1], (660, 780), None),
    ("combo", (1440, 720), (615, 300)),
    (REPEAT_LABEL, (2100, 780), None),
    ("marker 0", (420, 1080), (195, 195)),
    (KIND_LABELS[0], (660, 1080), None),
    ("marker 2", (420, 1380), (195, 195)),
    (KIND_LABELS[2], (660, 1380), None),
    (FILE_BUTTON, (360, 1680), (675, 375)),
    ("file label", (1080, 1680), (5595, 495)),
]


def settings_text(kind, track, path):
    return (f"[Settings]\nBGM\u533a\u5206= {kind}\nBGM\uff98\uff8b\uff9f\uff70\uff84= {track}\n"
            f"BGM\uff8c\uff67\uff72\uff99={path}\n")


def music_file(name):
    os.makedirs(MUSIC_DIR, exist_ok=True)
    with open(os.path.join(MUSIC_DIR, name), "wb") as f:
        f.write(b"ID3" + bytes(64))
    return "C:\\My Music\\" + name


class Dialog:
    """The open dialog: its window and its controls by role."""

    def __init__(self, window):
        self.window = window
        self.hwnd = window["hwnd"]
        self.refresh()

    def refresh(self):
        kids = h.children(self.hwnd)
        self.all = kids
        by = {}
        for c in kids:
            cid = c.get("id")
            if c["class"] == "VelmoraFramedPanel":
                by["panel"] = c
            elif c["class"] == "ComboBox":
                by["combo"] = c
            elif cid in (120, 121, 122):
                by[f"marker {cid - 120}"] = c
            elif cid in (110, 111):
                by[f"banner {cid - 110}"] = c
            elif cid == 150:
                by["file label"] = c
            elif cid == 107:
                by["credit"] = c
            elif c["class"] in ("VelmoraLabel", "VelmoraPushButton") and c["text"]:
                by[c["text"]] = c
        self.by = by
        return self

    def __getitem__(self, what):
        h.check(what in self.by, f"no control {what!r} in the dialog")
        return self.by[what]

    def centre(self, what):
        c = self[what]
        return (c["rect"][2] - c["rect"][0]) // 2, (c["rect"][3] - c["rect"][1]) // 2

    def press(self, what):  # a mouse button goes down on the control, and nothing more
        x, y = self.centre(what)
        h.driver("mousedown", self[what]["hwnd"], x, y)

    def click(self, what):
        h.driver("click", self[what]["hwnd"])

    def text(self, what):
        return h.driver("text", self[what]["hwnd"])[0]["text"]


def open_dialog(extra_env=None, host=HOST):
    # Wine's DrawAnimatedRects draws nothing here, but notes each call on its "fixme" channel.
    # The host's current folder is the bin folder, wherever the host lies.
    prog = h.start(host, ["/c"], extra_env=extra_env, debug="-all,fixme+graphics", cwd=h.BIN)
    try:
        window = h.wait_window(title=CAPTION, cls="Orvane_P", visible=True, timeout=20)
    except h.TestFailure as e:
        raise h.TestFailure(f"{e}; host running: {prog.running()}, windows titled so: "
                            f"{h.find_windows(title=CAPTION)}")
    return prog, Dialog(window)


def close_and_wait(prog, how, dialog):
    how(dialog)
    h.wait_gone(title=CAPTION, timeout=10)
    h.check_equal(prog.wait(10), 0, "exit code of the host after the dialog")
    h.check_equal(animated_windows(prog), [int(dialog.hwnd, 16)] * 2,
                  "caption animations (opening, closing) of the dialog's window")


def animated_windows(prog):
    """The window of each DrawAnimatedRects call the program made, in order."""
    marker = ":fixme:graphics:DrawAnimatedRects ("
    return [int(line.split(marker, 1)[1].split(",", 1)[0], 16)
            for line in prog.stderr().splitlines() if marker in line]


def offset(control, parent):
    return (control["rect"][0] - parent["client_origin"][0],
            control["rect"][1] - parent["client_origin"][1])


def px(twips):
    return tuple(round(t / TPP) for t in twips)


# ---- tests ----

def test_configure_opens_the_dialog_with_its_controls_in_place():
    song = music_file("layout.mp3")
    h.write_settings(settings_text(2, 0, song))
    prog, d = open_dialog()
    w = d.window
    h.check_equal(w["title"], CAPTION, "caption")
    h.check_equal(w["client"], [0, 0, 497, 266], "client area (7455 x 3990 twips)")
    style = int(w["style"], 16)
    h.check(style & 0x00080000 and not style & 0x00040000, "close box and a fixed border")
    h.check(not style & 0x00030000, "no minimise or maximise box")
    h.check(not int(w["exstyle"], 16) & 0x00040000, "not an app window of the taskbar")
    width, height = w["rect"][2] - w["rect"][0], w["rect"][3] - w["rect"][1]
    screen = h.SCREEN_SIZE
    h.check_equal(w["rect"][:2], [round((screen[0] - width) * TPP // 2 / TPP),
                                  round((screen[1] - height) * TPP // 3 / TPP)],
                  "placement: centred across, a third of the free height above")

    for what, at, size in ON_DIALOG:
        c = d[what]
        h.check_equal(offset(c, w), px(at), f"position of {what}")
        if size:
            h.check_equal((c["rect"][2] - c["rect"][0], c["rect"][3] - c["rect"][1]), px(size),
                          f"size of {what}")
    panel = d["panel"]
    for what, at, size in IN_PANEL:
        c = d[what]
        h.check_equal(c["parent"], panel["hwnd"], f"{what} lies in the panel")
        h.check_equal(offset(c, panel), px(at), f"position of {what} in the panel")
        if size:
            h.check_equal((c["rect"][2] - c["rect"][0], c["rect"][3] - c["rect"][1]), px(size),
                          f"size of {what}")

    # Kind 2 from the file: the file selector marked, the file button on, the track box off.
    h.check_equal([d[f"marker {i}"]["text"] for i in range(3)], [MARKER_OFF, MARKER_OFF, MARKER_ON],
                  "markers")
    h.check(d[FILE_BUTTON]["enabled"] and not d["combo"]["enabled"], "file button on, track box off")
    h.check_equal(d["file label"]["text"], song, "file label")
    h.check_equal(d.text("combo"), "", "track box for track 0")

    time.sleep(2.6)  # both banner boxes have shown a frame by now
    d.refresh()
    for i, x in ((0, 180), (1, 5400)):
        b = d[f"banner {i}"]
        h.check_equal(offset(b, w), px((x, 2880)), f"position of banner box {i}")
        h.check_equal((b["rect"][2] - b["rect"][0], b["rect"][3] - b["rect"][1]), (120, 50),
                      f"banner box {i} sized to its frame")

    shot = h.screenshot(SCREENSHOT)
    shot.crop(tuple(w["rect"])).save(DIALOG_PICTURE)
    ox, oy = w["client_origin"]
    h.check_equal(shot.getpixel((ox + 5, oy + 5)), (0xE0, 0xE0, 0xE0), "dialog background")
    pl, pt = panel["rect"][0], panel["rect"][1]
    h.check_equal(shot.getpixel((pl, pt + 50)), (0, 0, 0), "panel border, left")
    h.check_equal(shot.getpixel((pl + 477 - 8, pt + 50)), (0, 0, 0), "panel border, right")
    shadow = shot.getpixel((pl + 477 - 4, pt + 80))
    h.check(0x60 <= shadow[0] < 0xE0 and shadow[0] == shadow[1] == shadow[2],
            f"a grey shadow in the panel's right margin, got {shadow}")
    close_and_wait(prog, lambda d: d.click(CANCEL), d)


# (dots per inch, twips per pixel): the layout at larger screen scales (125 %, 150 %)
SCALED_SCREENS = [(120, 12), (144, 10)]


def test_the_layout_follows_the_screen_dpi():
    for dpi, tpp in SCALED_SCREENS:
        with h.screen_dpi(dpi):
            h.write_settings(settings_text(0, 0, ""))
            prog, d = open_dialog()
            scaled = lambda twips: tuple(round(t / tpp + 1e-9) for t in twips)  # noqa: E731
            h.check_equal(d.window["client"][2:], list(scaled((7455, 3990))), f"client area at {dpi} dpi")
            h.check_equal(offset(d[SET], d.window), scaled((2100, 2880)),
                          f"position of the set button at {dpi} dpi")
            h.check_equal(offset(d[FILE_BUTTON], d["panel"]), scaled((360, 1680)),
                          f"position of the file button in the panel at {dpi} dpi")
            r = d["file label"]["rect"]
            h.check_equal((r[2] - r[0], r[3] - r[1]), scaled((5595, 495)),
                          f"size of the file label at {dpi} dpi")
            close_and_wait(prog, lambda d: d.click(CANCEL), d)


ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets",
                   "settings_dialog")
# (dots per inch, twips per pixel, the art's file name suffix, its scale)
ART_SCALES = [(96, 15, "", 1), (120, 12, "_125", 1.25), (144, 10, "_150", 1.5), (192, 7, "_200", 2)]
JPEG_TOLERANCE = 3  # our decoder and PIL's may round a channel differently


def test_the_art_is_drawn_for_the_screen_scale():
    from PIL import Image, ImageChops
    for dpi, tpp, suffix, scale in ART_SCALES:
        with contextlib.ExitStack() as stack:
            if dpi != 96:  # the test prefix's own
                stack.enter_context(h.screen_dpi(dpi))
            h.write_settings(settings_text(1, 0, ""))
            prog, d = open_dialog()
            time.sleep(0.5)  # the left banner box has shown its first frames
            d.refresh()
            shot = h.screenshot()
            side = round(12 * scale + 1e-9)
            for i in range(3):
                r = d[f"marker {i}"]["rect"]
                h.check_equal((r[2] - r[0], r[3] - r[1]), (round(195 / tpp + 1e-9),) * 2,
                              f"marker {i} box at {dpi} dpi")
                art = Image.open(os.path.join(ART, f"marker_{'on' if i == 1 else 'off'}{suffix}.bmp"))
                h.check_equal(art.size, (side, side), f"marker art at {dpi} dpi")
                shown = shot.crop((r[0], r[1], r[0] + side, r[1] + side)).convert("RGB")
                h.check_equal(shown.tobytes(), art.convert("RGB").tobytes(),
                              f"marker {i} shows its {side} x {side} art at {dpi} dpi, pixel for pixel")
            r = d["banner 0"]["rect"]
            size = (int(120 * scale + 0.5), int(50 * scale + 0.5))  # halves up, as the art script
            h.check_equal((r[2] - r[0], r[3] - r[1]), size, f"banner box sized to its frame at {dpi} dpi")
            shown = shot.crop(tuple(r)).convert("RGB")
            worst = min(max(max(band) for band in ImageChops.difference(
                shown, Image.open(os.path.join(ART, f"banner_{n:02d}{suffix}.jpg")).convert("RGB")).getextrema())
                for n in range(1, 25))
            h.check(worst <= JPEG_TOLERANCE,
                    f"the banner shows one of its {size[0]} x {size[1]} frames at {dpi} dpi: "
                    f"the nearest differs by {worst}")
            close_and_wait(prog, lambda d: d.click(CANCEL), d)


# Scales the art is not drawn for: (dots per inch, twips per pixel). The banner is the 200 % one
# made to the scale's size.
BETWEEN_SCALES = [(168, 8), (240, 6), (288, 5)]
RESIZE_TOLERANCE = 1.0  # mean difference per channel from PIL's linear resize of the 200 % frame


def test_between_the_drawn_scales_the_banner_fills_its_box():
    from PIL import Image, ImageChops, ImageStat
    for dpi, tpp in BETWEEN_SCALES:
        with h.screen_dpi(dpi):
            h.write_settings(settings_text(1, 0, ""))
            prog, d = open_dialog()
            time.sleep(0.5)  # the left banner box has shown its first frames
            d.refresh()
            shot = h.screenshot()
            r = d["banner 0"]["rect"]
            size = (int(120 * dpi / 96 + 0.5), int(50 * dpi / 96 + 0.5))
            h.check_equal((r[2] - r[0], r[3] - r[1]), size, f"the banner box at {dpi} dpi")
            shown = shot.crop(tuple(r)).convert("RGB")
            dark = sum(1 for p in shown.getdata() if p == (0, 0, 0))
            h.check(dark == 0, f"at {dpi} dpi {dark} pixels of the banner box are its black ground")
            nearest = min(sum(ImageStat.Stat(ImageChops.difference(shown, Image.open(
                os.path.join(ART, f"banner_{n:02d}_200.jpg")).convert("RGB").resize(
                    size, Image.BILINEAR))).mean) / 3 for n in range(1, 25))
            h.check(nearest <= RESIZE_TOLERANCE,
                    f"at {dpi} dpi the banner shows a 200 % frame made to {size[0]} x {size[1]}: "
                    f"the nearest differs by {nearest:.2f} a channel")
            close_and_wait(prog, lambda d: d.click(CANCEL), d)


def test_pressing_a_label_selects_like_its_picture():
    h.write_settings(settings_text(0, 0, ""))
    prog, d = open_dialog()
    h.check(not d["combo"]["enabled"] and not d[FILE_BUTTON]["enabled"], "kind 0: both off")
    for target, kind in ((KIND_LABELS[1], 1), ("marker 2", 2), (KIND_LABELS[2], 2),
                         ("marker 1", 1), (KIND_LABELS[0], 0)):
        d.press(target)  # the press alone selects
        d.refresh()
        h.check_equal([d[f"marker {i}"]["text"] for i in range(3)],
                      [MARKER_ON if i == kind else MARKER_OFF for i in range(3)],
                      f"markers after pressing {target}")
        h.check_equal((d["combo"]["enabled"], d[FILE_BUTTON]["enabled"]), (kind == 1, kind == 2),
                      f"track box and file button after pressing {target}")
    code, _ = h.driver("click", d[FILE_BUTTON]["hwnd"], check_exit=False)
    h.check_equal(code, 3, "a disabled file button refuses the click")
    close_and_wait(prog, lambda d: d.click(CANCEL), d)


def chooser_pick(path):
    chooser = h.wait_window(title=CHOOSER_TITLE, cls="#32770", visible=True, timeout=15)
    kids = h.children(chooser["hwnd"])
    box = [c for c in kids if c.get("id") == 1148]
    h.check(box, "the chooser has a file name box")
    combo = [c for c in kids if c["parent"] == box[0]["hwnd"]] or box
    edit = [c for c in kids if c["class"] == "Edit" and c["parent"] in (combo[0]["hwnd"], box[0]["hwnd"])]
    h.check(edit, "the file name box has an edit field")
    h.driver("type", edit[0]["hwnd"], path)
    ok = [c for c in kids if c.get("id") == 1 and c["class"] == "Button"]
    h.driver("click", ok[0]["hwnd"])
    h.wait_gone(title=CHOOSER_TITLE, cls="#32770", timeout=10)
    return chooser


def test_file_chooser_then_set_writes_what_the_next_start_loads():
    first = music_file("song one.mp3")
    second = music_file("song two.wav")
    h.write_settings(settings_text(2, 3, ""))  # no file: loads as kind 0
    prog, d = open_dialog()
    d.press(KIND_LABELS[2])
    d.click(FILE_BUTTON)
    chooser_pick(first)
    h.wait_until(lambda: d.text("file label") == first, 5, what="the file label shows the choice")

    d.click(FILE_BUTTON)
    chooser_pick("song two.wav")  # a bare name: it lies in the folder the chooser opened in
    h.wait_until(lambda: d.text("file label") == second, 5,
                 what="the second choice, made in the first one's folder")
    close_and_wait(prog, lambda d: d.click(SET), d)

    data = h.read_settings()
    text = data.decode("cp932")
    h.check("BGM\u533a\u5206= 2\r\n" in text, f"kind 2 written: {text!r}")
    h.check("BGM\uff98\uff8b\uff9f\uff70\uff84= 3\r\n" in text, f"track 3 kept: {text!r}")
    h.check(("BGM\uff8c\uff67\uff72\uff99=" + second + "\r\n") in text, f"file written: {text!r}")

    prog, d = open_dialog()  # the next start loads what Set wrote
    h.check_equal(d["file label"]["text"], second, "file loaded by the next start")
    h.check_equal(d["marker 2"]["text"], MARKER_ON, "kind loaded by the next start")
    close_and_wait(prog, lambda d: d.click(CANCEL), d)


def test_the_file_set_here_plays_at_the_next_screensaver_start():
    os.makedirs(MUSIC_DIR, exist_ok=True)
    tone = os.path.join(MUSIC_DIR, "tone loop.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "1", "sine",
                    "440", "vol", "0.5"], check=True, capture_output=True, stdin=subprocess.DEVNULL)
    h.write_settings(settings_text(0, 0, ""))
    prog, d = open_dialog()
    d.press(KIND_LABELS[2])
    d.click(FILE_BUTTON)
    chooser_pick("C:\\My Music\\tone loop.wav")
    close_and_wait(prog, lambda d: d.click(SET), d)

    with sound.SoundServer("dialog_sound") as server, server.capture() as capture:
        saver = h.start(HOST, ["/s"], extra_env=server.env())
        capture.wait_for_sound(timeout=10)
        renderer = h.wait_window(title="Orvane_VC", timeout=15)
        h.driver("key", renderer["hwnd"], "ESCAPE")
        h.check_equal(saver.wait(10), 0, "exit code of the screensaver")
        capture.wait_for_silence(timeout=5)


def test_set_rounds_the_typed_track():
    for typed, written in (("7.5", " 8"), ("6.5", " 6"), ("abc", " 0")):
        h.write_settings(settings_text(0, 0, ""))
        prog, d = open_dialog()
        d.press(KIND_LABELS[1])
        edit = [c for c in d.all if c["class"] == "Edit" and c["parent"] == d["combo"]["hwnd"]]
        h.check(edit, "the track box has an edit field")
        h.driver("type", edit[0]["hwnd"], typed)
        h.wait_until(lambda: d.text("combo") == typed, 5, what=f"the track box shows {typed}")
        close_and_wait(prog, lambda d: d.click(SET), d)
        text = h.read_settings().decode("cp932")
        h.check("BGM\u533a\u5206= 1\r\n" in text, f"kind 1 written: {text!r}")
        h.check(f"BGM\uff98\uff8b\uff9f\uff70\uff84={written}\r\n" in text,
                f"typed {typed!r} writes {written!r}: {text!r}")


def alt_f4(d):
    h.driver("post", d.hwnd, 0x0104, 0x73, 0x203E0001)  # WM_SYSKEYDOWN F4 with Alt held


def test_cancel_close_box_and_alt_f4_leave_the_file_as_it_was():
    original = settings_text(1, 5, "").replace("\n", "\r\n").encode("cp932") + b"; kept\r\n"
    for name, how in (("Cancel", lambda d: d.click(CANCEL)),
                      ("close box", lambda d: h.driver("sysclose", d.hwnd)),
                      ("Alt+F4", alt_f4)):
        h.write_settings(original)
        prog, d = open_dialog()
        d.press(KIND_LABELS[0])  # a change in memory only
        close_and_wait(prog, how, d)
        h.check_equal(h.read_settings(), original, f"settings file after {name}")


# The choices by keyboard alone: (kind in the file, keys pressed, kind that Enter then writes; None
# when the keys end the dialog without writing). The choices read top to bottom: music CD, none,
# file; the focus starts on the chosen one.
KEY_CASES = [
    (0, ["DOWN"], 2),
    (0, ["UP"], 1),
    (1, ["DOWN", "DOWN", "DOWN"], 1),  # round the group
    (0, ["SPACE"], 0),
    (0, ["ALT+C"], 1),
    (2, ["ALT+N"], 0),
    (0, ["M"], 2),  # the key alone, where the focus is on a choice
    (1, ["TAB", "TAB", "TAB", "TAB", "DOWN"], 0),  # track box, set, cancel, back on the chosen one
    (2, ["SHIFT+TAB"] * 4 + ["UP"], 0),  # cancel, set, file button, back on the chosen one
    (1, ["DOWN", "ESCAPE"], None),
    (0, ["DOWN", "SHIFT+TAB", "RETURN"], None),  # Enter on the focused cancel button cancels
]


def marked_kind(d):
    d.refresh()
    marked = [i for i in range(3) if d[f"marker {i}"]["text"] == MARKER_ON]
    return marked[0] if len(marked) == 1 else marked


def test_the_music_source_by_keyboard_alone():
    for kind, keys, written in KEY_CASES:
        original = settings_text(kind, 0, "").replace("\n", "\r\n").encode("cp932")
        h.write_settings(original)
        prog, d = open_dialog()
        for key in keys:
            h.driver("sendkey", d.hwnd, key)
        if written is not None:
            h.wait_until(lambda: marked_kind(d) == written, 5,
                         what=f"kind {written} marked after {keys} from kind {kind}")
            h.check_equal((d["combo"]["enabled"], d[FILE_BUTTON]["enabled"]),
                          (written == 1, written == 2), f"track box and file button after {keys}")
            h.driver("sendkey", d.hwnd, "RETURN")
        h.wait_gone(title=CAPTION, timeout=10)
        h.check_equal(prog.wait(10), 0, f"exit code after {keys}")
        # What the mouse and the set button write for the same choice, byte for byte.
        expected = original if written is None else (
            settings_text(written, 0, "").replace("\n", "\r\n").encode("cp932"))
        h.check_equal(h.read_settings(), expected, f"settings file after {keys} from kind {kind}")


ROLE_RADIO_BUTTON = 45  # ROLE_SYSTEM_RADIOBUTTON
STATE_FOCUSED, STATE_CHECKED = 0x4, 0x10
MNEMONICS = ["N", "C", "M"]


def read_choices(d):
    """(name, role, checked, focused, shortcut) of each choice, as a screen reader reads them."""
    found = []
    for i in range(3):
        label = next(c for c in d.all if c.get("id") == 130 + i)
        a = h.driver("accessible", label["hwnd"])[0]
        found.append((a["name"], a["role"], bool(a["state"] & STATE_CHECKED),
                      bool(a["state"] & STATE_FOCUSED), a["shortcut"]))
    return found


def test_screen_readers_read_the_choices_as_radio_buttons():
    h.write_settings(settings_text(1, 0, ""))
    prog, d = open_dialog()
    for kind, keys in ((1, []), (0, ["DOWN"]), (2, ["ALT+M"])):
        for key in keys:
            h.driver("sendkey", d.hwnd, key)
        h.wait_until(lambda: marked_kind(d) == kind, 5, what=f"kind {kind} marked after {keys}")
        h.check_equal(read_choices(d),
                      [(KIND_LABELS[i], ROLE_RADIO_BUTTON, i == kind, i == kind, "Alt+" + MNEMONICS[i])
                       for i in range(3)], f"the choices read after {keys}")
    close_and_wait(prog, lambda d: d.click(CANCEL), d)


def test_the_keyboard_cues_appear_with_the_keyboard_only():
    h.write_settings(settings_text(0, 0, ""))
    prog, d = open_dialog()
    label = d[KIND_LABELS[0]]
    box = tuple(label["rect"])
    at_load = h.screenshot().crop(box)
    d.press(KIND_LABELS[0])  # the mouse on the chosen one: the focus, not drawn
    h.check_equal(h.screenshot().crop(box).tobytes(), at_load.tobytes(), "the choice after a press")
    h.driver("sendkey", d.hwnd, "TAB", "SHIFT+TAB")  # away and back: the cues are on
    shown = h.screenshot().crop(box)
    width, height = shown.size
    edge = [shown.getpixel((x, y)) for x in range(width) for y in (0, height - 1)]
    h.check(sum(p[0] < 0x80 for p in edge) >= width // 2,
            f"a dotted focus rectangle on the choice's edge: {edge}")
    h.check(shown.tobytes() != at_load.tobytes(), "the choice's picture changed with the cues")
    close_and_wait(prog, lambda d: d.click(CANCEL), d)


def dialog_on_top(d, shot):
    """Whether the screen shows the dialog's own background where its client area lies."""
    ox, oy = d.window["client_origin"]
    return shot.getpixel((ox + 5, oy + 5)) == (0xE0, 0xE0, 0xE0)


# How the first dialog got lost before Settings is asked for again: another window over it, or
# minimised (its missing minimise box does not stop the system command).
HIDE_CASES = [
    ("behind another window", lambda d: h.parent_window(700, 400, title="Velmora test cover",
                                                        x=d.window["rect"][0] - 20,
                                                        y=d.window["rect"][1] - 20)[0]),
    ("minimised", lambda d: h.driver("post", d.hwnd, 0x0112, 0xF020, 0)),  # WM_SYSCOMMAND SC_MINIMIZE
]


def test_settings_asked_for_again_bring_the_open_dialog_to_the_front_with_the_keyboard():
    for what, hide in HIDE_CASES:
        h.write_settings(settings_text(1, 0, ""))
        prog, d = open_dialog()
        hide(d)
        h.wait_until(lambda: not dialog_on_top(d, h.screenshot()), 5, what=f"the dialog {what}")
        second = h.start(HOST, ["/c"], cwd=h.BIN)
        h.check_equal(second.wait(10), 0, f"exit code of the second /c ({what})")
        h.wait_until(lambda: dialog_on_top(d, h.screenshot()), 5,
                     what=f"the dialog in front again after a second /c ({what})")
        d.refresh()
        h.check_equal(d.window["rect"], h.window_info(d.hwnd)["rect"], f"the dialog's place ({what})")
        h.check_equal(len(h.find_windows(title=CAPTION)), 1, f"dialogs open ({what})")
        # A person's keys, from the display itself, reach its first control at once: the checked
        # choice, where Down moves the choice on.
        xdotool("key", "Down")
        h.wait_until(lambda: marked_kind(d) == 0, 5, what=f"Down to reach the dialog ({what})")
        xdotool("key", "Escape")
        h.wait_gone(title=CAPTION, timeout=10)
        h.check_equal(prog.wait(10), 0, f"exit code of the first host ({what})")
        h.check_equal(h.read_settings(), settings_text(1, 0, "").replace("\n", "\r\n").encode("cp932"),
                      f"Escape leaves the settings file as it was ({what})")
        h.stop_all()


# Keys right after the dialog opens on a desktop of its own (Wine's virtual desktop, an X window at
# the display's corner), with no click first. The desktop is as large as the display: a smaller one
# would become the screen size of every later program of the prefix. The dialog lies where the
# placement rule puts it on the 1280 x 1024 screen, its client area at 391, 266.
VIRTUAL_DESKTOP = h.SCREEN_SIZE
IN_VIRTUAL_DIALOG = (396, 271)  # a point of the dialog's background there
# (keys, the kind the settings file holds after, None: untouched)
OPENING_KEY_CASES = [
    (["Down", "Return"], 0),
    (["alt+m", "Return"], 2),
    (["Escape"], None),
]


def test_the_dialog_takes_the_keys_as_it_opens_on_a_virtual_desktop():
    explorer = os.path.join(h.DRIVE_C, "windows", "explorer.exe")
    for n, (keys, written) in enumerate(OPENING_KEY_CASES):
        original = settings_text(1, 0, "").replace("\n", "\r\n").encode("cp932")
        h.write_settings(original)
        desktop = h.start(explorer, [f"/desktop=velmora-keys-{os.getpid()}-{n},"
                                     f"{VIRTUAL_DESKTOP[0]}x{VIRTUAL_DESKTOP[1]}",
                                     h.windows_path(os.path.join(h.BIN, HOST)), "/c"], cwd=h.BIN)
        dialog_shown = lambda: h.screenshot().getpixel(IN_VIRTUAL_DIALOG) == (0xE0, 0xE0, 0xE0)
        h.wait_until(dialog_shown, 20, what="the dialog on the virtual desktop", interval=0.05)
        for key in keys:
            xdotool("key", key)
        h.wait_until(lambda: not dialog_shown(), 10, what=f"the dialog to close after {keys}")
        expected = original if written is None else (
            settings_text(written, 0, "").replace("\n", "\r\n").encode("cp932"))
        h.wait_until(lambda: h.read_settings() == expected, 5,
                     what=f"the settings file after {keys} from kind 1")
        desktop.stop()


def banner_pixels(window, shot):
    """Both banner boxes of a screenshot: one of them changes at every tick but the idle one."""
    ox, oy = window["client_origin"]
    return b"".join(shot.crop((ox + x, oy + 192, ox + x + 120, oy + 242)).tobytes()
                    for x in (12, 360))


@contextlib.contextmanager
def stand_in_browser():
    """The home page's scheme opens url_recorder, which notes each address it is given. Yields a
    function that reads the addresses noted so far."""
    record = os.path.join(h.DRIVE_C, "url-record.txt")
    if os.path.exists(record):
        os.remove(record)
    # On drive C, the browser's command stays short wherever the checkout lies.
    recorder = os.path.join(h.DRIVE_C, "url_recorder.exe")
    shutil.copy2(os.path.join(h.BIN, "url_recorder.exe"), recorder)
    recorder = h.windows_path(recorder)
    scheme = home_page_url().split(":", 1)[0]
    key = f"HKCR\\{scheme}\\shell\\open\\command"
    old = reg_default(key)
    reg_set(key, f'"{recorder}" "C:\\url-record.txt" "%1"')
    try:
        yield lambda: open(record).read().splitlines() if os.path.exists(record) else []
    finally:
        if old is None:
            h.reg("delete", key, "/ve", "/f")
        else:
            reg_set(key, old)


def test_banner_moves_and_a_click_opens_the_home_page_in_the_browser():
    url = home_page_url()
    with stand_in_browser() as opened:
        h.write_settings(settings_text(0, 0, ""))
        prog, d = open_dialog()
        frames = []
        for _ in range(4):
            frames.append(banner_pixels(d.window, h.screenshot()))
            time.sleep(0.1)
        h.check(len(set(frames)) >= 2, "the banner changes between screenshots 0.1 s apart")

        for box in ("banner 0", "banner 1"):
            h.driver("click", d[box]["hwnd"], 20, 20)
        h.wait_until(lambda: len(opened()) >= 2, 15, what="the stand-in browser to be started twice")
        h.check_equal(opened(), [url, url], "addresses opened")
        h.check(h.find_window(title=CAPTION, cls="Orvane_P") is not None, "the dialog stays open")
        later = []
        for _ in range(4):
            later.append(banner_pixels(d.window, h.screenshot()))
            time.sleep(0.1)
        h.check(len(set(later)) >= 2, "the banner goes on after the click")
        close_and_wait(prog, lambda d: d.click(CANCEL), d)


def test_a_double_click_on_the_banner_opens_the_home_page_once():
    url = home_page_url()
    with stand_in_browser() as opened:
        h.write_settings(settings_text(0, 0, ""))
        prog, d = open_dialog()
        r = d["banner 0"]["rect"]
        xdotool("mousemove", str(r[0] + 30), str(r[1] + 20), "click", "--repeat", "2",
                "--delay", "120", "1")
        h.wait_until(lambda: len(opened()) >= 1, 15, what="the stand-in browser to be started")
        # A single click after it: its page comes after any the double-click would still open.
        r = d["banner 1"]["rect"]
        xdotool("mousemove", str(r[0] + 30), str(r[1] + 20), "click", "1")
        h.wait_until(lambda: len(opened()) >= 2, 15, what="the stand-in browser to be started again")
        time.sleep(1.0)
        h.check_equal(opened(), [url, url], "addresses opened by a double-click, then a click")
        close_and_wait(prog, lambda d: d.click(CANCEL), d)


def xdotool(*args):
    env = dict(os.environ, DISPLAY=h.load_state()["display"])
    subprocess.run(["xdotool", *args], check=True, env=env, capture_output=True, timeout=10)


def pointer_at(x, y):
    """The pointer the display shows at the screen point: (hot spot, size)."""
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.3)
    env = dict(os.environ, DISPLAY=h.load_state()["display"])
    r = subprocess.run([CURSOR_IMAGE], capture_output=True, env=env, timeout=10)
    h.check(r.returncode == 0, "the display's pointer could not be read")
    found = json.loads(r.stdout)
    return tuple(found["hotspot"]), tuple(found["size"])


def test_the_pointer_is_the_pointing_hand_over_the_banner_only():
    h.write_settings(settings_text(0, 0, ""))
    prog, d = open_dialog()
    hand = ((12, 1), (32, 32))
    for what in ("banner 0", "banner 1"):
        r = d[what]["rect"]
        h.check_equal(pointer_at(r[0] + 30, r[1] + 20), hand, f"pointer over {what}")
    for what in (SET, KIND_LABELS[1], "panel"):
        r = d[what]["rect"]
        h.check(pointer_at(r[0] + 3, r[1] + 3) != hand, f"the arrow, not the hand, over {what}")
    close_and_wait(prog, lambda d: d.click(CANCEL), d)


def home_page_url():
    cache = os.path.join(os.path.dirname(h.BIN), "CMakeCache.txt")
    with open(cache) as f:
        for line in f:
            if line.startswith("VELMORA_HOME_PAGE_URL:"):
                return line.split("=", 1)[1].strip()
    raise h.TestFailure(f"VELMORA_HOME_PAGE_URL not in {cache}")


def reg_default(key):
    r = h.reg("query", key, "/ve")
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        if "REG_SZ" in line:
            return line.split("REG_SZ", 1)[1].strip()
    return None


def reg_set(key, value):
    r = h.reg("add", key, "/ve", "/d", value, "/f")
    h.check(r.returncode == 0, f"reg add {key}: {r.stderr[-300:]!r}")


if __name__ == "__main__":
    h.run_tests(globals())
