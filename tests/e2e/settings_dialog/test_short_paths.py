"""A music file in a folder whose name the system's code page cannot spell (Japanese and Korean:
neither code page 1252 nor 932 spells it): the dialog's wide file chooser gets its full path, Set
stores its short (8.3) form, which the code page spells and which names the same file, while the
dialog shows the long name, then and at the next start; and run mode plays it. A path that has no short form is refused with a box in the user's language, and
the previous choice stays. Run under code page 1252 (LOCALE en) and 932."""

import os
import shutil
import subprocess

import harness as h
import sound
import test_settings_dialog as dialog
import user_texts

FOLDER = "\u97f3\u697d \ud55c\uae00"  # "音楽 한글"
WINDOWS_FOLDER = "C:\\" + FOLDER
TEXTS = user_texts.for_locale(h.LOCALE)
CODE_PAGE = "cp932" if h.LOCALE.startswith("ja") else "cp1252"
CHOOSER_MEMORY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32"


def make_media():
    """A 1 s WAV tone with a Japanese name and a 2 s MP3 tone, in the Japanese-named folder."""
    folder = os.path.join(h.DRIVE_C, FOLDER)
    os.makedirs(folder, exist_ok=True)
    wav = os.path.join(folder, "\u30c8\u30fc\u30f3.wav")  # "トーン.wav"
    mp3 = os.path.join(folder, "tone.mp3")
    for path, seconds in ((wav, "1"), (mp3, "2")):
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", seconds,
                        "sine", "440", "vol", "0.5"], check=True, capture_output=True,
                       stdin=subprocess.DEVNULL)
    return [WINDOWS_FOLDER + "\\" + os.path.basename(p) for p in (wav, mp3)]


def stored_file():
    """BgmFile as Set wrote it, its bytes read in the code page."""
    for line in h.read_settings().split(b"\r\n"):
        if line.startswith("BGM\uff8c\uff67\uff72\uff99=".encode("cp932")):
            return line.split(b"=", 1)[1].decode(CODE_PAGE)
    raise h.TestFailure(f"no file key in {h.read_settings()!r}")


def choose(path, then="set", host=dialog.HOST):
    """Opens the dialog of the host (a path, or the one of the bin folder), picks the file kind
    and the path in the chooser, then presses Set (or leaves the dialog open: then="stay");
    returns (program, dialog)."""
    prog, d = dialog.open_dialog(host=host)
    d.press(dialog.KIND_LABELS[2])
    d.click(dialog.FILE_BUTTON)
    dialog.chooser_pick(path)
    if then == "set":
        dialog.close_and_wait(prog, lambda d: d.click(dialog.SET), d)
    return prog, d


def test_the_code_page_cannot_spell_the_folder_set_stores_the_short_path_and_it_plays():
    h.check_equal(h.driver("codepage")[0]["acp"], int(CODE_PAGE[2:]), "the code page of this test")
    for chosen in make_media():
        h.write_settings(dialog.settings_text(0, 0, ""))
        prog, d = choose(chosen, then="stay")
        h.check_equal(d.refresh()["file label"]["text"], chosen, "file label after the choice")
        dialog.close_and_wait(prog, lambda d: d.click(dialog.SET), d)
        stored = stored_file()
        h.check(stored.isascii() and "?" not in stored and stored != chosen,
                f"{chosen}: a short path the code page spells is stored, got {stored!r}")
        h.check_equal(h.driver("longpath", stored)[0]["path"], chosen,
                      f"the stored {stored!r} names the chosen file")

        prog, d = dialog.open_dialog()  # the next start shows the stored file by its long name
        h.check_equal(d["file label"]["text"], chosen, "file label at the next start")
        dialog.close_and_wait(prog, lambda d: d.click(dialog.CANCEL), d)

        with sound.SoundServer("short_path") as server, server.capture() as capture:
            saver = h.start(dialog.HOST, ["/s"], extra_env=server.env())
            capture.wait_for_sound(timeout=10)
            renderer = h.wait_window(title="Orvane_VC", timeout=15)
            h.driver("key", renderer["hwnd"], "ESCAPE")
            h.check_equal(saver.wait(10), 0, f"{chosen}: exit code of the screensaver")
            capture.wait_for_silence(timeout=5)


def test_a_path_without_a_short_form_is_refused_and_the_previous_choice_stays():
    previous = dialog.music_file("kept.mp3")  # a path the code page spells, stored as it is
    h.write_settings(dialog.settings_text(0, 0, ""))
    choose(previous)
    h.check_equal(stored_file(), previous, "a path the code page spells is stored exactly")

    # A typed name that does not exist has no short form (the chooser lets it through).
    make_media()
    prog, d = choose(WINDOWS_FOLDER + "\\\u306a\u3044.mp3", then="stay")  # "ない.mp3"
    box = h.wait_window(title="Velmora", cls="#32770", visible=True, timeout=10)
    controls = [c for c in h.children(box["hwnd"]) if c["visible"]]
    texts = [c["text"] for c in controls if c["class"] == "Static"]
    h.check(any(t.startswith(TEXTS["no_short_name"]) for t in texts),
            f"the box says why, in the user's language: {texts}")
    h.check(prog.running(), "the dialog waits for the box")
    h.driver("click", next(c for c in controls if c["class"] == "Button")["hwnd"])
    h.wait_gone(title="Velmora", cls="#32770", timeout=10)
    h.check_equal(d.text("file label"), previous, "the file label keeps the previous choice")
    dialog.close_and_wait(prog, lambda d: d.click(dialog.SET), d)
    h.check_equal(stored_file(), previous, "Set keeps the previous choice")


def test_the_chooser_opens_in_the_hosts_real_folder():
    # Neither code page 1252 nor 932 spells this folder; its ANSI spelling has stand-ins.
    folder = os.path.join(h.DRIVE_C, "\u30d9\u30eb\u30e2\u30e9 \ud55c\uae00")  # "ベルモラ 한글"
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for program in ("Velmora.scr", "Velmora.dll"):
        shutil.copy2(os.path.join(h.BIN, program), folder)
    with open(os.path.join(folder, "beside.wav"), "wb") as f:
        f.write(b"RIFF" + bytes(40))
    h.write_settings(dialog.settings_text(0, 0, ""))  # no file: the chooser opens at the host
    # The chooser remembers the last folder of each program and opens there when the folder it
    # is given does not exist: forget it, so that only the folder given counts.
    h.reg("delete", CHOOSER_MEMORY, "/f")
    choose("beside.wav", host=os.path.join(folder, "Velmora.scr"))  # a bare name: in that folder
    h.check_equal(h.driver("longpath", stored_file())[0]["path"],
                  h.windows_path(os.path.join(folder, "beside.wav")),
                  "the file chosen by its bare name lies in the host's folder")


if __name__ == "__main__":
    h.run_tests(globals())
