"""The two programs as they ship: their version record, the screensaver's name and the manifest,
read back through the system's own calls (GetFileVersionInfo, LoadString, the loader's activation
context), one version everywhere, the build's; and what the manifest is for, real pixels on a
screen scaled to 150 %."""

import os
import xml.etree.ElementTree as ET

import harness as h

VERSION = os.environ["VELMORA_VERSION"]  # the build's project(... VERSION ...)
CAPTION = "\u25a0Velmora\u25a0"
SET = "\u8a2d\u5b9a"

PROGRAMS = ["Velmora.scr", "Velmora.dll"]
# What each manifest asks for, as the loader reads it: (dpiAware, read by Windows 7 to 8.1;
# dpiAwareness, read by Windows 10 and 11). The renderer draws each monitor in its own pixels.
DPI_AWARENESS = {"Velmora.scr": ("true", "System"),
                 "Velmora.dll": ("true/pm", "PerMonitorV2, PerMonitor")}

SUPPORTED_OS = {  # Windows 7, 8, 8.1, 10 and 11
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


def program(name):
    return h.windows_path(os.path.join(h.BIN, name))


def shown_version():
    """The version as the dialog shows it: major.minor, and .patch when there is one."""
    major, minor, patch = VERSION.split(".")
    return f"{major}.{minor}" + (f".{patch}" if patch != "0" else "")


def test_both_programs_carry_one_version_the_builds():
    descriptions = set()
    for name in PROGRAMS:
        record = h.driver("version", program(name))[0]
        strings = record["strings"]
        h.check_equal((record["file_version"], record["product_version"]), (VERSION + ".0",) * 2,
                      f"fixed version numbers of {name}")
        h.check_equal((strings["FileVersion"], strings["ProductVersion"]), (VERSION, VERSION),
                      f"version texts of {name}")
        h.check_equal(strings["ProductName"], "Velmora", f"product name of {name}")
        descriptions.add(strings["FileDescription"])
    h.check_equal(len(descriptions), len(PROGRAMS), "each program describes itself")


SETUP = os.path.join(os.environ["VELMORA_WIN_DIST"], f"Velmora-{VERSION}-setup.exe")
# Every program a person gets, with its name and description in English and in Japanese.
SHIPPED = [
    ("Velmora.scr", "Velmora screensaver", "Velmora \u30b9\u30af\u30ea\u30fc\u30f3\u30bb\u30fc\u30d0\u30fc"),
    ("Velmora.dll", "Velmora scene renderer",
     "Velmora \u306e\u753b\u9762\u3092\u63cf\u304f\u30d7\u30ed\u30b0\u30e9\u30e0"),  # の画面を描くプログラム
    (f"Velmora-{VERSION}-setup.exe", f"Velmora {VERSION} setup",
     f"Velmora {VERSION} \u30bb\u30c3\u30c8\u30a2\u30c3\u30d7"),  # セットアップ
]
# (interface locale, its language in the record)
LANGUAGES = [("en_US.UTF-8", "0409"), ("ja_JP.UTF-8", "0411")]


def shown_record(path, locale, language):
    """The texts of the file's version record that the system's file properties show a person of
    this interface language: the table of that language."""
    record = h.driver("version", path, locale=locale)[0]
    return record["by_translation"].get(language + "04b0")


def test_every_shipped_program_names_itself_in_english_and_japanese():
    for name, *descriptions in SHIPPED:
        path = h.windows_path(SETUP) if name.endswith("setup.exe") else program(name)
        for (locale, language), description in zip(LANGUAGES, descriptions):
            strings = shown_record(path, locale, language)
            h.check(strings is not None, f"{name} has a record in {language}")
            h.check_equal((strings["FileDescription"], strings["OriginalFilename"]),
                          (description, name), f"description and file name of {name} "
                          f"in {language}")
            h.check(strings["InternalName"], f"{name} has an internal name in {language}")
            h.check_equal((strings["ProductName"], strings["ProductVersion"]), ("Velmora", VERSION),
                          f"product of {name} in {language}")


def test_the_programs_and_setup_name_their_maker():
    """What Explorer's properties show of each file a person gets: the maker and the copyright."""
    setup = os.path.join(os.environ["VELMORA_WIN_DIST"], f"Velmora-{VERSION}-setup.exe")
    expected = (os.environ["VELMORA_COMPANY_NAME"], os.environ["VELMORA_COPYRIGHT"])
    for name, path in [(n, program(n)) for n in PROGRAMS] + [("Setup", h.windows_path(setup))]:
        strings = h.driver("version", path)[0]["strings"]
        h.check_equal((strings["CompanyName"], strings["LegalCopyright"]), expected,
                      f"maker and copyright of {name}")
        h.check(expected[1].startswith("Copyright (C) ") and expected[0],
                f"a maker and a copyright notice: {expected}")


# The file icon, what Explorer, the Apps list and the installer's file show at each size and scale:
# (width, height, colour bits, stored as PNG).
FILE_ICON = [(s, s, 32, s == 256) for s in (16, 20, 24, 32, 40, 48, 64, 256)]


def icon_faults(path, name):
    """What is wrong with the file's first icon group (its icon): the sizes, 32-bit colour with an
    alpha channel in use, the 256 one as PNG."""
    groups = h.driver("icons", path)
    if not groups:
        return [f"{name} has no icon"], groups
    images = groups[0]["images"]
    faults = []
    if [(i["width"], i["height"], i["bits"], i["png"]) for i in images] != FILE_ICON:
        faults.append(f"{name}'s icon holds {images}, not {FILE_ICON}")
    faults += [f"{name}'s {i['width']} px image has no see-through edge" for i in images
               if not i["png"] and i["translucent"] == 0]
    return faults, groups


def test_the_screensaver_and_setup_show_the_file_icon_at_every_size_the_dialog_its_own():
    faults, groups = icon_faults(program("Velmora.scr"), "Velmora.scr")
    faults += icon_faults(h.windows_path(SETUP), "Setup")[0]
    h.check(not faults, "; ".join(faults))
    # The dialog's window icon: one 32 x 32 image in 256 colours, as before.
    dialog = [g for g in groups if g["group"] == "2"]
    h.check_equal([(i["width"], i["height"], i["bits"]) for g in dialog for i in g["images"]],
                  [(32, 32, 8)], "the settings dialog's window icon (group 2)")


def test_the_screensaver_list_shows_string_one():
    h.check_equal(h.driver("string", program("Velmora.scr"), 1)[0]["text"], "Velmora",
                  "string 1 of Velmora.scr")


def test_the_manifest_asks_for_the_invokers_rights_windows_7_to_11_and_its_dpi_awareness():
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1",
          "c": "urn:schemas-microsoft-com:compatibility.v1"}
    for name in PROGRAMS:
        manifest = h.driver("manifest", program(name))[0]
        h.check_equal(manifest["run_level"], 1, f"run level of {name} (1: as invoker)")
        h.check_equal((manifest["dpi_aware"], manifest["dpi_awareness"]), DPI_AWARENESS[name],
                      f"dpiAware and dpiAwareness of {name} as the loader reads them")
        root = ET.fromstring(manifest["text"])
        found = {e.get("Id") for e in root.iterfind("c:compatibility/c:application/c:supportedOS", ns)}
        h.check_equal(found, SUPPORTED_OS, f"supported systems of {name}")
        identity = root.find("v1:assemblyIdentity", ns)
        h.check_equal(identity.get("version"), VERSION + ".0", f"manifest version of {name}")


def test_the_dialog_shows_the_builds_version():
    h.remove_settings()
    prog = h.start("Velmora.scr", ["/c"])
    dialog = h.wait_window(title=CAPTION, cls="Orvane_P", visible=True, timeout=20)
    credit = [c for c in h.children(dialog["hwnd"]) if c.get("id") == 107]
    h.check_equal([c["text"] for c in credit], [f"Velmora  version {shown_version()}"], "version line")
    h.driver("close", dialog["hwnd"])
    h.check_equal(prog.wait(10), 0, "exit code of the host")


def test_on_a_150_percent_screen_the_renderer_fills_the_real_pixels():
    width, height = h.SCREEN_SIZE
    with h.screen_dpi(144):
        h.remove_settings()
        host = h.start("Velmora.scr", ["/s"])
        window = h.wait_window(title="Orvane_VC", visible=True, timeout=15)
        settings = h.read_settings().decode("cp932")
        h.check(f"Width= {width}\r\n" in settings and f"Height= {height}\r\n" in settings,
                f"the host writes the screen's real size: {settings!r}")
        h.check_equal(window["rect"], [0, 0, width, height], "renderer window")
        # Made aware of each monitor's DPI (Wine offers no per-monitor v2 to tell apart).
        h.check_equal(h.driver("dpi", window["hwnd"])[0]["awareness"], 2,
                      "renderer window's DPI awareness (2: per monitor)")
        h.driver("key", window["hwnd"], "ESCAPE")
        h.wait_gone(title="Orvane_VC", timeout=10)
        h.check_equal(host.wait(10), 0, "exit code of the host")


if __name__ == "__main__":
    h.run_tests(globals())
