"""The host's texts in the user's language under Wine: exactly the Japanese texts where the
interface language is Japanese, English everywhere else, whatever the code page; and the English
texts fit their controls at every screen scale from 100 to 300 %, where the banner fills its boxes. Wine takes the interface language from the
locale's messages category (LC_ALL, else LC_MESSAGES) and the code page from its character type
(LC_ALL, else LC_CTYPE or LANG)."""

import json
import os
import shutil
import subprocess

import harness as h
import user_texts

CAPTION = "\u25a0Velmora\u25a0"
FILE_BUTTON = "..."
# Controls that show no text of a language: the banner boxes, markers, version line, file name.
NOT_A_LANGUAGE_TEXT = {110, 111, 120, 121, 122, 107, 150}
PICTURES = {110, 111, 120, 121, 122}  # the banner boxes and the markers: their texts are not shown
BUTTONS = "VelmoraPushButton"
BUTTON_INSET = (4, 2)  # the focus rectangle lies 4 pixels in; the edge takes 2
SHADOW = 7  # the panel's right and bottom margin, which holds its shadow
PANEL = 160

# (what, LC_ALL or None, other locale variables, interface language, code page)
LANGUAGES = [
    ("Japanese", "ja_JP.UTF-8", {}, user_texts.JAPANESE_UI, 932),
    ("English", "en_US.UTF-8", {}, user_texts.ENGLISH_UI, 1252),
    ("German", "de_DE.UTF-8", {}, user_texts.GERMAN_UI, 1252),
    ("Japanese interface, Western code page", "",
     {"LANG": "en_US.UTF-8", "LC_MESSAGES": "ja_JP.UTF-8"}, user_texts.JAPANESE_UI, 1252),
    ("English interface, Japanese code page", "",
     {"LANG": "ja_JP.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}, user_texts.ENGLISH_UI, 932),
]


def locale_env(lc_all, others):
    """Extra environment of a Wine process: LC_ALL (empty: unset) and the other variables."""
    return dict(others, LC_ALL=lc_all)


def process_languages(extra):
    """(interface language, code page) of a Wine process started with this environment."""
    r = subprocess.run(["wine", h.DRIVER, "codepage"], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=30, env=h.wine_env(extra=extra))
    found = [json.loads(l) for l in r.stdout.decode().splitlines() if l.startswith("{")]
    h.check(found, f"the driver printed no code page: {r.stderr[-300:]!r}")
    return found[0]["ui_language"], found[0]["acp"]


def shown_texts(hwnd):
    """Texts of the dialog's labels and buttons that are in a language, sorted."""
    return sorted(c["text"] for c in h.children(hwnd)
                  if c["class"] in ("VelmoraLabel", BUTTONS) and c.get("id") not in NOT_A_LANGUAGE_TEXT)


def expected_texts(texts):
    return sorted([texts["music_title"], *texts["kinds"], texts["repeat_track"], texts["set"],
                   texts["cancel"], FILE_BUTTON])


def test_texts_follow_the_interface_language_not_the_code_page():
    folder = os.path.join(h.STATE_DIR, "copies", "languages without renderer")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy2(os.path.join(h.BIN, "Velmora.scr"), folder)
    song = "C:\\languages.mp3"
    with open(os.path.join(h.DRIVE_C, "languages.mp3"), "wb") as f:
        f.write(b"ID3" + bytes(64))
    for what, lc_all, others, ui_language, code_page in LANGUAGES:
        extra = locale_env(lc_all, others)
        h.check_equal(process_languages(extra), (ui_language, code_page),
                      f"{what}: interface language and code page Wine reports")
        texts = user_texts.for_ui_language(ui_language)
        h.write_settings(f"[Settings]\nBGM\u533a\u5206= 2\nBGM\uff8c\uff67\uff72\uff99={song}\n")

        prog = h.start("Velmora.scr", ["/c"], extra_env=extra)
        dialog = h.wait_window(title=CAPTION, cls="Orvane_P", visible=True, timeout=20)
        h.check_equal(shown_texts(dialog["hwnd"]), expected_texts(texts), f"{what}: dialog texts")
        kids = h.children(dialog["hwnd"])
        file_button = next(c for c in kids if c["class"] == BUTTONS and c["text"] == FILE_BUTTON)
        h.driver("click", file_button["hwnd"])
        chooser = h.wait_window(title=texts["chooser_title"], cls="#32770", visible=True, timeout=15)
        parts = h.children(chooser["hwnd"])
        filters = [c for c in parts if c.get("id") == 1136]  # the chooser's "files of type" box
        h.check(filters, f"{what}: the chooser has a filter box")
        h.check_equal(h.driver("text", filters[0]["hwnd"])[0]["text"], texts["filter_name"],
                      f"{what}: the chooser's filter")
        cancel = next(c for c in parts if c.get("id") == 2 and c["class"] == "Button")
        h.driver("click", cancel["hwnd"])
        h.wait_gone(title=texts["chooser_title"], cls="#32770", timeout=10)
        h.driver("close", dialog["hwnd"])
        h.check_equal(prog.wait(10), 0, f"{what}: exit code after the dialog")

        prog = h.start(os.path.join(folder, "Velmora.scr"), ["/c"], extra_env=extra)
        box = h.wait_window(cls="#32770", visible=True, timeout=10)
        h.check_equal(box["title"], "Velmora", f"{what}: caption of the missing-renderer box")
        controls = [c for c in h.children(box["hwnd"]) if c["visible"]]
        h.check(texts["renderer_missing"] in [c["text"] for c in controls if c["class"] == "Static"],
                f"{what}: missing-renderer text among {[c['text'] for c in controls]}")
        ok = [c for c in controls if c["class"] == "Button"]
        h.check_equal([c["text"] for c in ok], ["OK"], f"{what}: buttons of the box")
        h.driver("click", ok[0]["hwnd"])
        h.check_equal(prog.wait(5), 0, f"{what}: exit code after the box")


def measured_dialog(dpi, locale="en_US.UTF-8"):
    """What the layout probe measured at this dpi in the locale's language: (client size, controls)."""
    r = subprocess.run(["wine", os.path.join(h.BIN, "layout_probe.exe")], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60, env=h.wine_env(locale=locale))
    lines = [json.loads(l) for l in r.stdout.decode("utf-8").splitlines() if l.startswith("{")]
    h.check(r.returncode == 0 and lines and lines[0].get("dialog"),
            f"the layout probe measured no dialog at {dpi} dpi (exit {r.returncode}): "
            f"{' '.join(h.without_wine_noise(r.stderr.decode('utf-8', 'replace'))[-5:])}")
    return lines[0]["client"], lines[1:]


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def layout_faults(client, controls, heights=True, rooms=True):
    """Every way in which a text does not fit: its extent beyond its control (across, and down
    too unless heights is false), a control beyond its parent's room (unless rooms is false), two
    controls of one parent over each other."""
    faults = []
    by_id = {c["id"]: c for c in controls}
    for c in controls:
        r = c["rect"]
        width, height = r[2] - r[0], r[3] - r[1]
        if c["text"] and c["font"] and c["id"] not in PICTURES:
            inset_x, inset_y = BUTTON_INSET if c["class"] == BUTTONS else (0, 0)
            cx, cy = c["extent"]
            if cx > width - 2 * inset_x or (heights and cy > height - 2 * inset_y):
                faults.append(f"{c['text']!r} ({cx} x {cy}) does not fit its control "
                              f"({width} x {height}, {inset_x} and {inset_y} in)")
        if not rooms:
            continue
        if c["parent"] == 0:
            room = [0, 0, client[0], client[1]]
        elif c["parent"] == PANEL:
            p = by_id[PANEL]["rect"]
            room = [p[0], p[1], p[2] - SHADOW, p[3] - SHADOW]
        else:
            continue  # inside a system control (the track box's edit field)
        if r[0] < room[0] or r[1] < room[1] or r[2] > room[2] or r[3] > room[3]:
            faults.append(f"{c['text'] or c['class']!r} {r} lies beyond its parent's room {room}")
    for i, a in enumerate(controls):
        for b in controls[i + 1:]:
            if a["parent"] == b["parent"] and overlap(a["rect"], b["rect"]):
                faults.append(f"{a['text'] or a['id']!r} {a['rect']} and {b['text'] or b['id']!r} "
                              f"{b['rect']} lie over each other")
    return faults


# (language, locale, texts, whether the line's height is checked): the layout in each language's
# own font. The layout's labels are one em of the 9.75 point font high (195 twips); Wine's stand-in
# for the Japanese face (IPAPGothic) has a line 1 to 2 pixels taller than its em, all of it below
# the letters, so the Japanese title's line reaches past its label's bottom though every letter
# is inside (on Windows, the face's line is its em).
LAYOUT_LANGUAGES = [("English", "en_US.UTF-8", user_texts.ENGLISH, True),
                    ("Japanese", "ja_JP.UTF-8", user_texts.JAPANESE, False)]


# The screen scales measured: the four the art is drawn for and three between and beyond them.
LAYOUT_DPI = (96, 120, 144, 168, 192, 240, 288)


def banner_size(dpi):
    """The banner's frames at a dpi: 120 x 50 at 96, grown with the dpi, halves up."""
    return tuple(int(length * dpi / 96 + 0.5) for length in (120, 50))


def test_the_texts_fit_their_controls_and_the_banner_its_boxes_at_every_scale():
    h.write_settings("[Settings]\n")
    for dpi in LAYOUT_DPI:
        for language, locale, texts, heights in LAYOUT_LANGUAGES:
            if dpi == 96:  # the test prefix's own
                client, controls = measured_dialog(dpi, locale)
            else:
                with h.screen_dpi(dpi):
                    client, controls = measured_dialog(dpi, locale)
            shown = sorted(c["text"] for c in controls
                           if c["class"] in ("VelmoraLabel", BUTTONS) and c["id"] not in NOT_A_LANGUAGE_TEXT)
            h.check_equal(shown, expected_texts(texts), f"{language} texts measured at {dpi} dpi")
            # Whole twips per pixel: 15, 12, 10, 8, 7 (not 7.5), 6 and 5. At 300 % the dialog is
            # wider than the test's screen (1280 pixels), which holds it to the screen's width:
            # there its texts and banner are measured, not its room.
            width = round(7455 / (1440 // dpi))
            within = width < h.SCREEN_SIZE[0]
            h.check(abs(client[0] - width) <= 1 or not within, f"the dialog at {dpi} dpi: client {client}")
            faults = layout_faults(client, controls, heights, rooms=within)
            h.check(not faults, f"{language} at {dpi} dpi: " + "; ".join(faults))
            boxes = [c["rect"] for c in controls if c["id"] in (110, 111)]
            h.check_equal([(r[2] - r[0], r[3] - r[1]) for r in boxes], [banner_size(dpi)] * 2,
                          f"the banner boxes at {dpi} dpi")

if __name__ == "__main__":
    h.run_tests(globals())
