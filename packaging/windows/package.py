"""Packs the two Windows programs for people to download: a zip with one folder
Velmora-<version>/ (both programs and README.txt) and an installer made by makensis from
installer.nsi beside this file. Every file carries the same fixed time, and the zip lists its
entries in a fixed order, so the same programs always give the same bytes. (makensis stores the
time of each file it packs, the installer's pictures too, in the installer and in the uninstaller
inside it: they are copied at the fixed time first, as a fresh checkout's own times differ.)

  package.py --version 1.0.0 --epoch <seconds> --scr Velmora.scr --dll Velmora.dll
             --icon velmora_file.ico --art <folder of the installer's pictures> --home-page <address>
             --company <maker> --copyright <notice> --out <folder>
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def user_readme(version):
    """README.txt as Windows' Notepad reads it best: UTF-8 with a byte order mark, CRLF lines."""
    with open(os.path.join(HERE, "README.txt"), encoding="utf-8") as f:
        text = f.read().replace("@VERSION@", version)
    return b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")


def stage(args, folder):
    """The release folder: Velmora.scr, Velmora.dll and README.txt, all at the fixed time."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copyfile(args.scr, os.path.join(folder, "Velmora.scr"))
    shutil.copyfile(args.dll, os.path.join(folder, "Velmora.dll"))
    with open(os.path.join(folder, "README.txt"), "wb") as f:
        f.write(user_readme(args.version))
    for name in os.listdir(folder) + [""]:
        os.utime(os.path.join(folder, name), (args.epoch, args.epoch))


def stage_art(art, folder, epoch):
    """The installer's pictures, copied into a folder of their own at the fixed time."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in sorted(os.listdir(art)):
        if name.endswith(".bmp"):
            shutil.copyfile(os.path.join(art, name), os.path.join(folder, name))
            os.utime(os.path.join(folder, name), (epoch, epoch))


def write_zip(folder, path, epoch):
    # Zip times have two-second steps and no zone; the fixed time is taken as UTC.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    top = os.path.basename(folder)
    entries = [(top + "/", None)] + [(f"{top}/{name}", os.path.join(folder, name))
                                     for name in sorted(os.listdir(folder))]
    with zipfile.ZipFile(path + ".tmp", "w") as z:
        for name, source in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # MS-DOS attributes, as Windows' own zip folders write them
            if source is None:
                info.external_attr = 0x10  # a folder
                z.writestr(info, b"")
            else:
                info.external_attr = 0x20  # an ordinary file
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(source, "rb") as f:
                    z.writestr(info, f.read(), compresslevel=9)
    os.replace(path + ".tmp", path)


def write_installer(args, folder, art, path):
    command = ["makensis", "-V2", "-INPUTCHARSET", "UTF8",
               f"-DVERSION={args.version}", f"-DSTAGE={folder}", f"-DICON={args.icon}",
               f"-DART={art}", f"-DHOME_PAGE={args.home_page}", f"-DCOMPANY={args.company}",
               f"-DCOPYRIGHT={args.copyright}", f"-DPYTHON={sys.executable}",
               f"-DVERSION_RECORD={os.path.join(HERE, 'version_record.py')}",
               f"-DOUTFILE={path}.tmp", os.path.join(HERE, "installer.nsi")]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        raise SystemExit(f"package.py: makensis failed with exit code {done.returncode}")
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("version", "scr", "dll", "icon", "art", "home-page", "company", "copyright", "out"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--epoch", type=int, required=True)
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    folder = os.path.join(args.out, "stage", f"Velmora-{args.version}")
    stage(args, folder)
    write_zip(folder, os.path.join(args.out, f"Velmora-{args.version}-win64.zip"), args.epoch)
    art = os.path.join(args.out, "stage", "installer-art")
    stage_art(args.art, art, args.epoch)
    write_installer(args, folder, art, os.path.join(args.out, f"Velmora-{args.version}-setup.exe"))


if __name__ == "__main__":
    main()
