"""The release packages as a person uses them, under Wine: the installer run silently (/S, and /D=
for another folder), the installed screensaver (in the 64-bit system folder, where the system's
list of screensavers finds it) and its settings, installing again, over the earlier layout and
while Velmora runs, the uninstaller; and the zip unpacked into a folder with blanks and Japanese
characters in its name."""

import hashlib
import os
import re
import shutil
import subprocess
import zipfile

import harness as h
from test_programs import icon_faults
import user_texts

VERSION = os.environ["VELMORA_VERSION"]
DIST = os.environ["VELMORA_WIN_DIST"]
SETUP = os.path.join(DIST, f"Velmora-{VERSION}-setup.exe")
ZIP = os.path.join(DIST, f"Velmora-{VERSION}-win64.zip")

DEFAULT_FOLDER = "C:\\Program Files\\Velmora"
ODD_FOLDER = "C:\\\u661f\u306e \u30b9\u30af\u30ea\u30fc\u30f3 Velmora"  # 星の スクリーン Velmora
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora"
DESKTOP_KEY = "HKCU\\Control Panel\\Desktop"
README = "Velmora-README.txt"  # a name of our own: a README.txt in the folder is not ours
INSTALLED = {README, "Uninstall.exe"}  # in the chosen folder
PROGRAMS = {"Velmora.scr", "Velmora.dll"}  # in the system folder
SYSTEM_FOLDER = "C:\\windows\\system32"  # the 64-bit one
SYSTEM_FOLDER_32 = "C:\\windows\\syswow64"  # where a 32-bit program's writes would land
CAPTION = "\u25a0Velmora\u25a0"
SET = user_texts.for_locale(h.LOCALE)["set"]  # "設定", "OK" in English
# Settings a person keeps: a section and a line of their own around ours.
KEPT_SETTINGS = ("[Settings]\r\nBGM\u533a\u5206= 0\r\n; mine\r\n[Other]\r\nx=1\r\n").encode("cp932")


# (interface locale, the uninstaller's description there)
UNINSTALLER_DESCRIPTIONS = [
    ("en_US.UTF-8", f"Velmora {VERSION} uninstaller"),
    ("ja_JP.UTF-8", f"Velmora {VERSION} \u30a2\u30f3\u30a4\u30f3\u30b9\u30c8\u30fc\u30e9\u30fc"),  # アンインストーラー
]


def linux_path(windows_path):
    return os.path.join(h.DRIVE_C, *windows_path[3:].split("\\"))


def run_wine(path, *args, timeout=60):
    r = subprocess.run(["wine", path, *args], stdin=subprocess.DEVNULL, capture_output=True,
                       env=h.wine_env(), timeout=timeout)
    return r.returncode


def install(folder=None):
    """Runs the installer silently, into folder if given. As on Windows, /D= comes last and bare:
    Wine joins its arguments with blanks and quotes only those that hold a blank, so the folder
    goes over word by word."""
    return run_wine(SETUP, "/S", *(("/D=" + folder).split(" ") if folder else ()))


def uninstall(folder):
    """Runs the folder's uninstaller silently and waits until it has removed itself."""
    uninstaller = os.path.join(linux_path(folder), "Uninstall.exe")
    h.check_equal(run_wine(uninstaller, "/S"), 0, "exit code of the uninstaller")
    h.wait_until(lambda: not os.path.exists(uninstaller), 60, what="the uninstaller's end")


def screensaver_value():
    return (h.registry_values(DESKTOP_KEY) or {}).get("SCRNSAVE.EXE")


def installed_bytes(folder, name):
    with open(os.path.join(linux_path(folder), name), "rb") as f:
        return f.read()


def built_bytes(name):
    with open(os.path.join(h.BIN, name), "rb") as f:
        return f.read()


def set_installed_bytes(folder, name, data):
    with open(os.path.join(linux_path(folder), name), "wb") as f:
        f.write(data)


def system_files(folder=SYSTEM_FOLDER):
    """The system folder's files: name and the sha256 of its bytes (the folder holds some
    600 MB, too much to keep twice in memory)."""
    found = {}
    for name in os.listdir(linux_path(folder)):
        path = os.path.join(linux_path(folder), name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                found[name] = hashlib.file_digest(f, "sha256").digest()
    return found


def clean_slate():
    """No Velmora installed, no screensaver chosen, before each test."""
    for folder in (DEFAULT_FOLDER, ODD_FOLDER):
        shutil.rmtree(linux_path(folder), ignore_errors=True)
    for name in PROGRAMS:
        for folder in (SYSTEM_FOLDER, SYSTEM_FOLDER_32):
            if os.path.exists(os.path.join(linux_path(folder), name)):
                os.remove(os.path.join(linux_path(folder), name))
    h.reg("delete", UNINSTALL_KEY, "/f")
    h.reg("delete", DESKTOP_KEY, "/v", "SCRNSAVE.EXE", "/f")


def check_installed(folder):
    """The files, the screensaver value and the uninstall entry of an installation in folder."""
    files = set(os.listdir(linux_path(folder)))
    h.check_equal(files, INSTALLED, f"files in {folder}")
    for name in PROGRAMS:
        h.check(installed_bytes(SYSTEM_FOLDER, name) == built_bytes(name),
                f"{name} in {SYSTEM_FOLDER} is the built program")
        h.check(not os.path.exists(os.path.join(linux_path(SYSTEM_FOLDER_32), name)),
                f"no {name} in {SYSTEM_FOLDER_32}")

    value = screensaver_value()
    h.check(value and " " not in value, f"SCRNSAVE.EXE in its short form, without blanks: {value!r}")
    h.check_equal(h.driver("longpath", value)[0]["path"], SYSTEM_FOLDER + "\\Velmora.scr",
                  "the program SCRNSAVE.EXE names")
    h.check_equal(h.registry_values(DESKTOP_KEY).get("ScreenSaveActive"), "1", "ScreenSaveActive")

    entry = h.registry_values(UNINSTALL_KEY)
    h.check(entry is not None, "an uninstall entry")
    uninstaller = f'"{folder}\\Uninstall.exe"'
    expected = {"DisplayName": "Velmora", "DisplayVersion": VERSION,
                "DisplayIcon": SYSTEM_FOLDER + "\\Velmora.scr,0", "UninstallString": uninstaller,
                "QuietUninstallString": uninstaller + " /S", "NoModify": 1, "NoRepair": 1,
                "Publisher": os.environ["VELMORA_COMPANY_NAME"], "URLInfoAbout": home_page_url(),
                "HelpLink": home_page_url()}
    h.check_equal({k: entry.get(k) for k in expected}, expected, "uninstall entry")
    faults = icon_faults(folder + "\\Uninstall.exe", "the uninstaller")[0]
    h.check(not faults, "; ".join(faults))
    # Its own record, as Task Manager and the file's properties show it in either language.
    for locale, description in UNINSTALLER_DESCRIPTIONS:
        strings = h.driver("version", folder + "\\Uninstall.exe", locale=locale)[0]["strings"]
        h.check_equal((strings["FileDescription"], strings["InternalName"],
                       strings["OriginalFilename"], strings["CompanyName"], strings["LegalCopyright"]),
                      (description, "Uninstall", "Uninstall.exe", os.environ["VELMORA_COMPANY_NAME"],
                       os.environ["VELMORA_COPYRIGHT"]), f"the uninstaller's record under {locale}")
    size = (sum(os.path.getsize(os.path.join(linux_path(folder), n)) for n in files) +
            sum(os.path.getsize(os.path.join(linux_path(SYSTEM_FOLDER), n)) for n in PROGRAMS))
    h.check(abs(entry.get("EstimatedSize", 0) - size / 1024) <= len(files) + len(PROGRAMS),
            f"EstimatedSize {entry.get('EstimatedSize')} KB for {size} bytes")


def home_page_url():
    """The home page the build names (the CMake setting VELMORA_HOME_PAGE_URL of the cross build)."""
    with open(os.path.join(os.path.dirname(h.BIN), "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("VELMORA_HOME_PAGE_URL:"):
                return line.split("=", 1)[1].strip()
    raise h.TestFailure("VELMORA_HOME_PAGE_URL is not in the cross build's cache")


def check_removed(folder, system_before):
    h.check(not os.path.exists(linux_path(folder)), f"{folder} is gone")
    h.check(h.registry_values(UNINSTALL_KEY) is None, "the uninstall entry is gone")
    h.check(system_files() == system_before, f"{SYSTEM_FOLDER} is as it was before the install")


def run_and_escape(folder=SYSTEM_FOLDER):
    """Velmora.scr /s of the folder runs its renderer; Escape ends both."""
    host = h.start(os.path.join(linux_path(folder), "Velmora.scr"), ["/s"])
    window = h.wait_window(title="Orvane_VC", visible=True, timeout=15)
    h.check_equal(window["rect"], [0, 0, *h.SCREEN_SIZE], "the renderer's window covers the screen")
    h.driver("key", window["hwnd"], "ESCAPE")
    h.wait_gone(title="Orvane_VC", timeout=10)
    h.check_equal(host.wait(10), 0, "exit code of the host")


# ---- tests ----

def test_silent_install_sets_up_velmora_and_the_uninstaller_takes_it_all_away():
    h.write_settings(KEPT_SETTINGS)
    system_before = system_files()
    h.check_equal(install(), 0, "exit code of the installer")
    check_installed(DEFAULT_FOLDER)
    run_and_escape()

    h.remove_settings()
    host = h.start(os.path.join(linux_path(SYSTEM_FOLDER), "Velmora.scr"), ["/c"])
    dialog = h.wait_window(title=CAPTION, cls="Orvane_P", visible=True, timeout=20)
    set_button = [c for c in h.children(dialog["hwnd"]) if c["text"] == SET]
    h.driver("click", set_button[0]["hwnd"])
    h.check_equal(host.wait(10), 0, "exit code of the host after Set")
    h.check("BGM\u533a\u5206".encode("cp932") in h.read_settings(), "Set writes the settings file")

    h.write_settings(KEPT_SETTINGS)
    uninstall(DEFAULT_FOLDER)
    check_removed(DEFAULT_FOLDER, system_before)
    h.check_equal(screensaver_value(), None, "SCRNSAVE.EXE after the uninstall")
    h.check_equal(h.read_settings(), KEPT_SETTINGS, "the settings file after the uninstall")


def test_the_uninstaller_leaves_what_is_not_its_own():
    other = "C:\\windows\\system32\\other.scr"
    # (what the person did after installing, SCRNSAVE.EXE and files left after the uninstall)
    cases = [
        ("chose another screensaver", lambda: h.reg("add", DESKTOP_KEY, "/v", "SCRNSAVE.EXE",
                                                    "/d", other, "/f"), other, []),
        ("put a file of their own into the folder",
         lambda: set_installed_bytes(DEFAULT_FOLDER, "notes.txt", b"mine"), None, ["notes.txt"]),
    ]
    for what, act, value, left in cases:
        h.check_equal(install(), 0, f"exit code of the installer ({what})")
        act()
        uninstall(DEFAULT_FOLDER)
        h.check_equal(screensaver_value(), value, f"SCRNSAVE.EXE when the person {what}")
        folder = linux_path(DEFAULT_FOLDER)
        h.check_equal(sorted(os.listdir(folder)) if os.path.exists(folder) else [], left,
                      f"files left when the person {what}")
        h.check(h.registry_values(UNINSTALL_KEY) is None, f"the uninstall entry is gone ({what})")
        clean_slate()


def test_a_folder_of_the_users_keeps_its_own_readme_and_files():
    # The person installs into a folder that holds files of their own, a README.txt among them:
    # the installer leaves them as they are, and the uninstaller takes only what it installed.
    theirs = {"README.txt": b"my own notes", "notes.txt": b"mine"}
    folder = ODD_FOLDER
    os.makedirs(linux_path(folder))
    for name, data in theirs.items():
        set_installed_bytes(folder, name, data)
    h.check_equal(install(folder), 0, "exit code of the installer")
    h.check_equal(set(os.listdir(linux_path(folder))), INSTALLED | set(theirs),
                  "files after the install")
    for name, data in theirs.items():
        h.check_equal(installed_bytes(folder, name), data, f"the person's {name} after the install")
    with open(os.path.join(linux_path(folder), README), "rb") as f:
        h.check("C:\\vorel_temp\\Velmora.ini" in f.read().decode("utf-8-sig"), f"{README} is ours")
    uninstall(folder)
    h.check_equal(sorted(os.listdir(linux_path(folder))), sorted(theirs), "files after the uninstall")
    for name, data in theirs.items():
        h.check_equal(installed_bytes(folder, name), data, f"the person's {name} after the uninstall")
    h.check(h.registry_values(UNINSTALL_KEY) is None, "the uninstall entry is gone")


def test_install_into_a_folder_with_blanks_and_japanese_characters():
    system_before = system_files()
    h.check_equal(install(ODD_FOLDER), 0, "exit code of the installer")
    check_installed(ODD_FOLDER)
    run_and_escape()
    uninstall(ODD_FOLDER)
    check_removed(ODD_FOLDER, system_before)


def test_installing_again_replaces_the_programs_where_they_are_and_keeps_the_settings():
    h.check_equal(install(ODD_FOLDER), 0, "exit code of the first install")
    set_installed_bytes(SYSTEM_FOLDER, "Velmora.dll", b"an older renderer")
    h.write_settings(KEPT_SETTINGS)
    h.check_equal(install(), 0, "exit code of the second install, with no folder given")
    check_installed(ODD_FOLDER)
    h.check(not os.path.exists(linux_path(DEFAULT_FOLDER)), "nothing in the default folder")
    h.check_equal(h.read_settings(), KEPT_SETTINGS, "the settings file")
    uninstall(ODD_FOLDER)


def test_installing_over_the_earlier_layout_moves_the_programs_into_the_system_folder():
    """An earlier version kept both programs beside its uninstaller and README in Program Files,
    and the screensaver choice named that copy: the install moves them and leaves nothing there."""
    for name in PROGRAMS | INSTALLED:
        os.makedirs(linux_path(DEFAULT_FOLDER), exist_ok=True)
        set_installed_bytes(DEFAULT_FOLDER, name, b"earlier " + name.encode())
    h.reg("add", UNINSTALL_KEY, "/v", "InstallLocation", "/d", DEFAULT_FOLDER, "/f")
    h.reg("add", DESKTOP_KEY, "/v", "SCRNSAVE.EXE", "/d", DEFAULT_FOLDER + "\\Velmora.scr", "/f")
    system_before = system_files()
    h.check_equal(install(), 0, "exit code of the installer")
    check_installed(DEFAULT_FOLDER)
    h.check(installed_bytes(DEFAULT_FOLDER, README) != b"earlier " + README.encode(), "the README is new")
    run_and_escape()
    uninstall(DEFAULT_FOLDER)
    check_removed(DEFAULT_FOLDER, system_before)


def test_installing_or_removing_while_velmora_runs_stops_and_leaves_the_old_copy_whole():
    older = b"the README of an older version"
    # (how Velmora runs, the window that shows it, how a person ends it)
    for switch, title, end in (("/c", CAPTION, ["close"]), ("/s", "Orvane_VC", ["key", "ESCAPE"])):
        h.check_equal(install(), 0, "exit code of the first install")
        set_installed_bytes(DEFAULT_FOLDER, README, older)
        host = h.start(os.path.join(linux_path(SYSTEM_FOLDER), "Velmora.scr"), [switch])
        window = h.wait_window(title=title, visible=True, timeout=20)
        h.check_equal(install(), 2, f"exit code of the installer while Velmora {switch} runs")
        h.check_equal(installed_bytes(DEFAULT_FOLDER, README), older,
                      f"the installed copy after the refused install ({switch})")
        run_wine(os.path.join(linux_path(DEFAULT_FOLDER), "Uninstall.exe"), "/S")
        h.check_equal(set(os.listdir(linux_path(DEFAULT_FOLDER))), INSTALLED,
                      f"files after the refused uninstall ({switch})")
        h.check(PROGRAMS <= set(system_files()), f"the programs after the refused uninstall ({switch})")
        h.check(h.registry_values(UNINSTALL_KEY) is not None and screensaver_value(),
                f"the uninstall entry and the screensaver value after the refused uninstall ({switch})")
        h.check(host.running(), f"Velmora {switch} still runs")
        h.driver(end[0], window["hwnd"], *end[1:])
        h.check_equal(host.wait(10), 0, f"exit code of Velmora {switch}")
        h.check_equal(install(), 0, f"exit code of the installer once Velmora {switch} has ended")
        h.check(installed_bytes(DEFAULT_FOLDER, README) != older, "the README is replaced")
        uninstall(DEFAULT_FOLDER)


JAPANESE = h.LOCALE.startswith("ja")


def installer_window():
    setup = "\u30bb\u30c3\u30c8\u30a2\u30c3\u30d7" if JAPANESE else "Setup"  # "セットアップ"
    return h.wait_window(title=f"Velmora {VERSION} {setup}", cls="#32770", visible=True, timeout=20)


def control(window, control_id, timeout=10, text=""):
    """The installer's control with this id (and text) once it is shown and enabled."""
    def shown():
        found = [c for c in h.children(window["hwnd"]) if c.get("id") == control_id and c["visible"]
                 and c["enabled"] and c["text"].startswith(text)]
        return found[0] if found else None
    return h.wait_until(shown, timeout, interval=0.2, what=f"control {control_id} of the installer")


def test_a_person_clicks_through_is_told_velmora_runs_and_retries():
    """Welcome, folder, the screensaver box (on, then taken off), install: Velmora's settings are
    open, so a message box says so; once they are closed, Retry installs."""
    older = b"the README of an older version"
    h.check_equal(install(), 0, "exit code of the silent install")
    set_installed_bytes(DEFAULT_FOLDER, README, older)
    h.reg("delete", DESKTOP_KEY, "/v", "SCRNSAVE.EXE", "/f")
    host = h.start(os.path.join(linux_path(SYSTEM_FOLDER), "Velmora.scr"), ["/c"])
    dialog = h.wait_window(title=CAPTION, cls="Orvane_P", visible=True, timeout=20)

    setup = h.start(SETUP)
    window = installer_window()
    h.driver("click", control(window, 1)["hwnd"])  # welcome: next
    h.check_equal(control(window, 1019)["text"], DEFAULT_FOLDER + "\\", "the folder the page offers")
    h.driver("click", control(window, 1)["hwnd"])  # folder: next
    box = control(window, 1200)
    h.check_equal(h.driver("send", box["hwnd"], 0x00F0, 0, 0)[0]["result"], 1,
                  "the screensaver box is on at first (BM_GETCHECK)")
    h.driver("click", box["hwnd"])
    h.driver("click", control(window, 1)["hwnd"])  # install

    def message_box():
        boxes = [w for w in h.find_windows(cls="#32770", visible=True) if w["hwnd"] != window["hwnd"]]
        return boxes[0] if boxes else None
    message = h.wait_until(message_box, 15, interval=0.2, what="the message that Velmora runs")
    parts = {c.get("id"): c["text"] for c in h.children(message["hwnd"])}
    h.check_equal(parts.get(65535), installer_texts(JAPANESE)["InUseInstall"],
                  "the message that Velmora runs")
    h.check(4 in parts and 2 in parts, f"the message offers Retry and Cancel: {parts}")
    h.check_equal(installed_bytes(DEFAULT_FOLDER, README), older, "the installed copy meanwhile")

    h.driver("close", dialog["hwnd"])
    h.check_equal(host.wait(10), 0, "exit code of Velmora /c")
    h.driver("click", [c for c in h.children(message["hwnd"]) if c.get("id") == 4][0]["hwnd"])
    h.driver("click", control(window, 1, timeout=20, text="\u5b8c\u4e86")["hwnd"])  # "完了": finish
    h.check_equal(setup.wait(20), 0, "exit code of the installer")
    h.check(installed_bytes(DEFAULT_FOLDER, README) != older, "the README is replaced")
    h.check_equal(screensaver_value(), None, "SCRNSAVE.EXE with the box taken off")
    uninstall(DEFAULT_FOLDER)


def processes_running(program):
    """Pids of this run's processes (tagged by the run id) whose command line names the program."""
    tag = ("VELMORA_E2E_RUN=" + h.load_state()["run_id"]).encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read()
            with open(f"/proc/{pid}/environ", "rb") as f:
                tagged = tag in f.read().split(b"\0")
        except OSError:
            continue
        if tagged and program.encode() in command:
            found.append(int(pid))
    return found


# The installer's font in each language, as its language file names it (NSIS sets it on every
# page), and the pages' titles, drawn bold: (face, points) and {page: {id: (points, weight)}}.
PAGE_FONT = ("\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af", 9) if JAPANESE else ("MS Shell Dlg", 8)  # ＭＳ Ｐゴシック
TITLES = {"welcome": {1201: (12, 700)}, "folder": {1037: (PAGE_FONT[1], 700)},
          "screensaver": {1037: (PAGE_FONT[1], 700)}, "finish": {1201: (12, 700)},
          "confirm": {1037: (PAGE_FONT[1], 700)}}
PUSH_INSET, CHECK_BOX = 4, 13  # a push button's edge and focus rectangle; a check box's square
LAST_PAGE = {  # the last page's texts in each language
    True: ("\u4eca\u3059\u3050 Velmora \u3092\u898b\u308b",  # 今すぐ Velmora を見る
           "\u30b9\u30af\u30ea\u30fc\u30f3\u30bb\u30fc\u30d0\u30fc\u306e\u8a2d\u5b9a\u3092\u958b\u304f",
           "Esc \u30ad\u30fc\u3067\u7d42\u308f\u308a\u307e\u3059"),  # スクリーンセーバーの設定を開く, Esc キーで終わります
    False: ("Preview Velmora now", "Open the screensaver settings", "Press Escape to end the screensaver"),
}


# The uninstaller's title and button, in words of our own (the stock Japanese button is half-width).
UNINSTALLER_WORDS = {
    True: (f"Velmora {VERSION} \u30a2\u30f3\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb",  # アンインストール
           "\u30a2\u30f3\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb(&U)"),
    False: (f"Velmora {VERSION} Uninstall", "&Uninstall"),
}


INSTALLER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "packaging", "windows", "installer.nsi")
# Where each of the installer's own texts (its LangStrings) shows: (page, control id, name); the
# uninstaller's title is its window's.
PAGE_TEXTS = [
    ("welcome", 1201, "WelcomeTitle"), ("welcome", 1202, "WelcomeText"),
    ("folder", 1006, "FolderText"),
    ("screensaver", 1037, "ScreensaverTitle"), ("screensaver", 1038, "ScreensaverSubtitle"),
    ("screensaver", 1200, "ScreensaverBoxText"), ("screensaver", 1201, "ScreensaverNote"),
    ("finish", 1201, "FinishTitle"), ("finish", 1202, "FinishDone"),
    ("finish", 1203, "PreviewNow"), ("finish", 1204, "OpenSettings"),
    ("confirm", 1029, "UninstallFrom"), ("confirm", 1, "UninstallButton"),
    ("confirm", "title", "UninstallTitle"),
]
# The texts no click-through shows, and where they are checked or why not.
TEXTS_ELSEWHERE = {
    "EscapeEnds": "a part of FinishDone",
    "InUseInstall": "the message of test_a_person_clicks_through_is_told_velmora_runs_and_retries",
    "InUseUninstall": "shown by the uninstaller only while Velmora runs; the tests run it silently",
    "ChooseItYourself": "shown only when Setup runs under another account than the session's user",
}


def installer_texts(japanese, system_folder=SYSTEM_FOLDER, folder=DEFAULT_FOLDER):
    """The installer's own texts in a language, as its pages show them, read from its script."""
    language = "${LANG_JAPANESE}" if japanese else "${LANG_ENGLISH}"
    raw = {}
    with open(INSTALLER_SCRIPT, encoding="utf-8") as f:
        for line in f:
            found = re.match(r'LangString (\w+) (\$\{LANG_\w+\}) "(.*)"$', line.strip())
            if found and found.group(2) == language:
                raw[found.group(1)] = found.group(3)

    def shown(text):
        text = re.sub(r"\$\((\w+)\)", lambda m: shown(raw[m.group(1)]), text)
        return (text.replace("${VERSION}", VERSION).replace("$\\r$\\n", "\r\n")
                .replace("$SYSDIR", system_folder).replace("$INSTDIR", folder))
    return {name: shown(text) for name, text in raw.items()}


def text_faults(window, page, dpi_scale=1.0):
    """Every text of the page that its control cuts: measured in the page's fonts at the screen's
    dpi (the driver's textfit), against the control's size less its edges."""
    fonts = {}
    for points, weight in {(PAGE_FONT[1], 400), *TITLES.get(page, {}).values()}:
        fonts[(points, weight)] = {c["id"]: c for c in h.driver(
            "textfit", window["hwnd"], PAGE_FONT[0], points, weight)}
    faults = []
    for cid, c in fonts[(PAGE_FONT[1], 400)].items():
        c = fonts[TITLES.get(page, {}).get(cid, (PAGE_FONT[1], 400))][cid]
        width, height = c["rect"][2] - c["rect"][0], c["rect"][3] - c["rect"][1]
        need_w, need_h = c["needed"]
        extra = {"push": 2 * PUSH_INSET, "check": round((CHECK_BOX + 4) * dpi_scale),
                 "group": 16, "text": 0}[c["kind"]]
        if need_w + extra > width or need_h > height:
            faults.append(f"{page}: {c['text']!r} needs {need_w} + {extra} x {need_h}, "
                          f"its {c['kind']} control is {width} x {height}")
        # A bracketed button name such as "［次へ］" is read as one word: no line breaks inside.
        for bracket in re.finditer("\uff3b[^\uff3d]*\uff3d", c["text"]):
            heights = c.get("heights", [])
            if len(heights) >= bracket.end() and heights[bracket.end() - 1] > heights[bracket.start()]:
                faults.append(f"{page}: {bracket.group()!r} is split over two lines in {c['text']!r}")
    return faults


def test_every_page_fits_its_texts_and_the_last_offers_a_look_and_the_settings():
    """Clicked through in the test's language: no page or button cuts its text, and the last page
    says that Escape ends the screensaver and offers "Preview Velmora now" (Velmora.scr /s) and
    "Open the screensaver settings" (the system's own page, here a stand-in control.exe); nor does
    the uninstaller's page."""
    control_exe = os.path.join(h.DRIVE_C, "windows", "system32", "control.exe")
    record = os.path.join(h.DRIVE_C, "command-record.txt")
    if os.path.exists(record):
        os.remove(record)
    shutil.copy2(control_exe, control_exe + ".kept")
    shutil.copy2(os.path.join(h.BIN, "url_recorder.exe"), control_exe)
    try:
        # Wine runs its own control.exe unless told to take the file in system32.
        setup = h.start(SETUP, extra_env={"VELMORA_COMMAND_RECORD": "C:\\command-record.txt",
                                          "WINEDLLOVERRIDES": "mscoree,mshtml=;control.exe=n"})
        window = installer_window()
        faults = []
        shown = {}  # {page: {control id: text}}
        visible_texts = lambda w: {c.get("id"): c["text"] for c in h.children(w["hwnd"]) if c["visible"]}
        # Each page by a control of its own: the welcome text, the folder box, the screensaver box.
        for page, own in (("welcome", 1202), ("folder", 1019), ("screensaver", 1200)):
            control(window, own)
            faults += text_faults(window, page)
            shown[page] = visible_texts(window)
            h.driver("click", control(window, 1)["hwnd"])  # the last one installs, then the end
        finish = control(window, 1, timeout=30, text="\u5b8c\u4e86" if JAPANESE else "&Finish")  # 完了
        faults += text_faults(window, "finish")
        shown["finish"] = visible_texts(window)
        h.check(not faults, "texts cut: " + "; ".join(faults))

        preview, settings, escape = LAST_PAGE[JAPANESE]
        parts = {c.get("id"): c for c in h.children(window["hwnd"]) if c["visible"]}
        h.check_equal((parts[1203]["text"], parts[1204]["text"]), (preview, settings), "the last page's boxes")
        h.check(escape in parts[1202]["text"], f"the last page says how to end it: {parts[1202]['text']!r}")
        for box in (1203, 1204):
            h.check_equal(h.driver("send", parts[box]["hwnd"], 0x00F0, 0, 0)[0]["result"], 0,
                          f"box {box} is off at first (BM_GETCHECK)")
            h.driver("click", parts[box]["hwnd"])
        h.driver("click", finish["hwnd"])
        h.check_equal(setup.wait(20), 0, "exit code of the installer")
        saver = h.wait_window(title="Orvane_VC", visible=True, timeout=20)
        h.driver("key", saver["hwnd"], "ESCAPE")
        h.wait_gone(title="Orvane_VC", timeout=10)
        # The host Setup started ends after its renderer; the uninstaller waits for neither.
        h.wait_until(lambda: not processes_running("Velmora.scr"), 15, what="the preview's end")
        h.wait_until(lambda: os.path.exists(record), 10, what="the settings page to be opened")
        with open(record, "rb") as f:
            commands = f.read().decode("utf-8", "replace").splitlines()
        h.check_equal([c.split(" ", 1)[-1].strip() for c in commands], ["desk.cpl,,@screensaver"],
                      f"the command that opens the screensaver settings: {commands}")
    finally:
        os.replace(control_exe + ".kept", control_exe)
    # The uninstaller's one page, then cancelled; the silent one removes Velmora.
    remover = h.start(os.path.join(linux_path(DEFAULT_FOLDER), "Uninstall.exe"))
    title, button = UNINSTALLER_WORDS[JAPANESE]
    page = h.wait_until(lambda: [w for w in h.find_windows(cls="#32770", visible=True)
                                 if w["title"].rstrip() == title], 20,
                        what=f"the uninstaller's window, titled {title!r}")[0]
    control(page, 1000)  # its folder box
    shown["confirm"] = dict(visible_texts(page), title=page["title"].rstrip())
    shown_button = control(page, 1)["text"]
    faults = text_faults(page, "confirm")
    h.driver("click", control(page, 2)["hwnd"])
    remover.wait(20)
    h.wait_until(lambda: h.find_windows(title=page["title"], cls="#32770") == [], 10,
                 what="the uninstaller's window to close on Cancel")
    h.check_equal(shown_button, button, "the uninstaller's button")
    # Every text of the installer's own, in this language, where it belongs.
    expected = installer_texts(JAPANESE)
    h.check_equal(set(expected), {name for _, _, name in PAGE_TEXTS} | set(TEXTS_ELSEWHERE),
                  "the installer's texts that this test knows where to find")
    wrong = [f"{page} {cid} {name}: {shown[page].get(cid)!r}, not {expected[name]!r}"
             for page, cid, name in PAGE_TEXTS if shown[page].get(cid) != expected[name]]
    h.check(not wrong, "texts not as the installer's script has them: " + "; ".join(wrong))
    h.check(not faults, "texts cut: " + "; ".join(faults))
    uninstall(DEFAULT_FOLDER)


ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets", "installer")
# (dots per inch, the pictures' file name suffix)
LARGER_SCREENS = [(120, "_125"), (144, "_150"), (192, "_200")]


def picture_distance(shown, art_file):
    """Mean difference per channel between a picture on the screen and an art file made to its size."""
    from PIL import Image, ImageChops, ImageStat
    art = Image.open(os.path.join(ART, art_file)).convert("RGB").resize(shown.size, Image.LANCZOS)
    return sum(ImageStat.Stat(ImageChops.difference(shown.convert("RGB"), art)).mean) / 3


def cancel_setup(setup, window, dpi):
    """Cancel, and yes to the question: Setup ends with exit code 1."""
    h.driver("click", control(window, 2)["hwnd"])
    h.wait_until(lambda: [w for w in h.find_windows(cls="#32770", visible=True)
                          if w["hwnd"] != window["hwnd"]], 10, what="the question to cancel")
    question = [w for w in h.find_windows(cls="#32770", visible=True) if w["hwnd"] != window["hwnd"]][0]
    h.driver("click", [c for c in h.children(question["hwnd"]) if c.get("id") == 6][0]["hwnd"])
    h.check_equal(setup.wait(20), 1, f"exit code of the installer cancelled at {dpi} dpi")


WELCOME_BOX_AT_96 = (164, 314)  # the welcome page's picture box, laid out at 96 dpi


def setup_at(dpi):
    """Setup started on a screen of this dpi, on its welcome page: (program, window, the picture
    box). The page's layout is Wine's, from the dpi a process reads as it starts: where the
    process came up at 96 dpi all the same (its picture box the 96 dpi one), that is the test
    prefix's doing, not Setup's: the dpi is written again and Setup started once more; twice is a
    failure."""
    for attempt in (1, 2):
        setup = h.start(SETUP)
        window = installer_window()
        control(window, 1202)
        box = [c for c in h.children(window["hwnd"]) if c.get("id") == 1200][0]
        size = (box["rect"][2] - box["rect"][0], box["rect"][3] - box["rect"][1])
        if size != WELCOME_BOX_AT_96:
            return setup, window, box
        words = h.reg("query", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels").stdout.split()
        held = words[-1].decode("ascii", "replace") if words[-2:-1] == [b"REG_DWORD"] else "none"
        print(f"Setup came up laid out at 96 dpi on a {dpi} dpi screen (try {attempt}; the "
              f"registry's LogPixels: {held})", flush=True)
        cancel_setup(setup, window, dpi)
        h.reg("add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
              str(dpi), "/f")
    raise h.TestFailure(f"Setup came up at 96 dpi twice on a screen set to {dpi} dpi")


def test_on_larger_screens_the_pages_show_pictures_drawn_for_their_scale_and_fit_their_texts():
    """At 125, 150 and 200 %: the welcome picture and the header are the ones drawn for the scale
    (nearer to them than to the 100 % pictures stretched), and no text of the first two pages is
    cut."""
    for dpi, suffix in LARGER_SCREENS:
        with h.screen_dpi(dpi):
            setup, window, _ = setup_at(dpi)
            faults = []
            for page, own, picture, art in (("welcome", 1202, 1200, "welcome"),
                                            ("folder", 1019, 1046, "header")):
                control(window, own)
                faults += text_faults(window, page, dpi / 96)
                box = [c for c in h.children(window["hwnd"]) if c.get("id") == picture][0]
                shown = h.screenshot().crop(tuple(box["rect"]))
                scaled, stretched = (picture_distance(shown, art + s + ".bmp") for s in (suffix, ""))
                h.check(scaled < 1.5 and scaled < stretched / 2,
                        f"at {dpi} dpi the {art} picture ({shown.size}) is the one drawn for the "
                        f"scale: {scaled:.2f} from it, {stretched:.2f} from the 100 % one")
                if page == "welcome":
                    h.driver("click", control(window, 1)["hwnd"])
            h.check(not faults, f"texts cut at {dpi} dpi: " + "; ".join(faults))
            cancel_setup(setup, window, dpi)


def test_the_zip_unpacked_into_a_folder_with_blanks_and_japanese_characters_runs():
    target = linux_path("C:\\\u30c0\u30a6\u30f3\u30ed\u30fc\u30c9 \u5c55\u958b")  # ダウンロード 展開
    shutil.rmtree(target, ignore_errors=True)
    with zipfile.ZipFile(ZIP) as z:
        names = z.namelist()
        z.extractall(target)
    top = f"Velmora-{VERSION}/"
    h.check_equal(sorted(names), [top, top + "README.txt", top + "Velmora.dll", top + "Velmora.scr"],
                  "the zip holds one folder with both programs and the README")
    with open(os.path.join(target, top, "README.txt"), "rb") as f:
        readme = f.read().decode("utf-8-sig")
    h.check("C:\\vorel_temp\\Velmora.ini" in readme and "\u30a2\u30f3\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb" in readme
            and "Uninstall" in readme, "the README says where the settings are and how to remove it, "
            "in Japanese and in English")
    try:
        run_and_escape(h.windows_path(os.path.join(target, f"Velmora-{VERSION}")))
    finally:
        shutil.rmtree(target, ignore_errors=True)


if __name__ == "__main__":
    h.run_tests(globals(), setup=clean_slate)
