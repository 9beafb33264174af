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
sys.path.insert(0, HERE)
import pe_records  # noqa: E402

# What each program's manifest asks of Windows: to run as the invoker, on Windows 7, 8, 8.1, 10, 11.
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
ASM_V1, ASM_V3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def record_faults(path, name, version, company, copyright, program=True):
    """What is wrong with the version record (and, for a program of ours, the manifest) of a file
    that ships: one line a fault, none when it names this version, maker and copyright."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        record, root = pe_records.records(data)
    except pe_records.NotAProgram as e:
        return [f"{name}: its records cannot be read ({e})"]
    faults = []
    want = {"FileVersion": version, "ProductVersion": version, "ProductName": "Velmora",
            "CompanyName": company, "LegalCopyright": copyright}
    if program:
        want["OriginalFilename"] = name
    if not record["tables"]:
        faults.append(f"{name}: its version record has no texts")
    for language, strings in record["tables"].items():
        for key, value in want.items():
            if strings.get(key) != value:
                faults.append(f"{name} ({language}): {key} is {strings.get(key)!r}, not {value!r}")
    for key in ("file_version", "product_version"):
        if record[key] != version + ".0":
            faults.append(f"{name}: the fixed {key.replace('_', ' ')} is {record[key]}, not {version}.0")
    if not program:
        return faults
    if root is None:
        return faults + [f"{name}: no manifest"]
    identity = root.find(ASM_V1 + "assemblyIdentity")
    if identity is None or identity.get("version") != version + ".0":
        faults.append(f"{name}: the manifest's version is not {version}.0")
    level = root.find(f".//{ASM_V3}requestedExecutionLevel")
    if level is None or level.get("level") != "asInvoker":
        faults.append(f"{name}: the manifest does not ask to run as the invoker")
    systems = {e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS")}
    if systems != SUPPORTED_OS:
        faults.append(f"{name}: the manifest names the systems {sorted(systems)}")
    if not [e for e in root.iter() if e.tag.endswith("}dpiAware") and (e.text or "").strip()]:
        faults.append(f"{name}: the manifest says nothing of the screen's dpi")
    return faults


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

    faults = []
    for name, path in (("Velmora.scr", args.scr), ("Velmora.dll", args.dll)):
        faults += record_faults(path, name, args.version, args.company, args.copyright)
    if faults:
        raise SystemExit("package.py: the programs do not carry this build's records:\n  " +
                         "\n  ".join(faults))

    os.makedirs(args.out, exist_ok=True)
    folder = os.path.join(args.out, "stage", f"Velmora-{args.version}")
    stage(args, folder)
    write_zip(folder, os.path.join(args.out, f"Velmora-{args.version}-win64.zip"), args.epoch)
    art = os.path.join(args.out, "stage", "installer-art")
    stage_art(args.art, art, args.epoch)
    setup = os.path.join(args.out, f"Velmora-{args.version}-setup.exe")
    write_installer(args, folder, art, setup)
    faults = record_faults(setup, os.path.basename(setup), args.version, args.company,
                           args.copyright, program=False)
    if faults:
        os.remove(setup)
        raise SystemExit("package.py: Setup does not carry this build's records:\n  " +
                         "\n  ".join(faults))


if __name__ == "__main__":
    main()
