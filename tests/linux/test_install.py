"""`cmake --install` puts velmora, its settings description and its manual page where the X
screensaver framework and man look, and velmora-wayland and its manual page where a shell and man
look; the description parses, is of the framework's GL kind and
names the program and its options; the manual page is clean for groff, mandoc and man; and the
installed program runs with the command line the settings app would build from it. The build's
uninstall script takes away those files and the folders the install made for them, and nothing
else. Both tests use the build's install_manifest.txt, so CTest runs them one at a time."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import xml.etree.ElementTree as ET

from xsession import XSession, check, run_tests, wait_scene

BUILD_DIR = os.environ.get("VELMORA_BUILD_DIR", "")
FILES = {
    "program": "libexec/xscreensaver/velmora",
    "description": "share/xscreensaver/config/velmora.xml",
    "manual": "share/man/man6/velmora.6",
    "Wayland program": "bin/velmora-wayland",
    "Wayland manual": "share/man/man6/velmora-wayland.6",
}
READOUT = (255, 255, 102)  # the frames-per-second readout's colour


def install(prefix=None, destdir=None):
    prefix = prefix or tempfile.mkdtemp(prefix="velmora-install-")
    env = dict(os.environ, DESTDIR=destdir) if destdir else None
    result = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                            capture_output=True, text=True, timeout=60, env=env)
    check(result.returncode == 0, f"cmake --install: {result.stdout}{result.stderr}")
    return prefix


def uninstall(destdir):
    result = subprocess.run(["cmake", "-P", os.path.join(BUILD_DIR, "uninstall.cmake")],
                            capture_output=True, text=True, timeout=60,
                            env=dict(os.environ, DESTDIR=destdir))
    check(result.returncode == 0, f"uninstall: {result.stdout}{result.stderr}")


def tree(root):
    """Every folder and file below root, as paths relative to it."""
    return {os.path.relpath(os.path.join(d, n), root)
            for d, dirs, names in os.walk(root) for n in dirs + names}


def command_line(description):
    """What the settings app runs with every setting at its default; the description is the
    framework's GL kind, with two-dash arguments, the updater element and the author's line."""
    root = ET.parse(description).getroot()
    check(root.tag == "screensaver" and root.get("name") == "velmora",
          f"root element {root.tag} name={root.get('name')!r}")
    check(root.get("gl") == "yes", f"gl={root.get('gl')!r}")
    check(root.find("xscreensaver-updater") is not None, "no <xscreensaver-updater />")
    text = root.findtext("_description", "").strip()
    check(re.search(r"\n\nWritten by [^;\n]+; (19|20)\d\d\.$", text),
          f"the description does not end with 'Written by ...; YEAR.': {text!r}")
    args = root.find("command").get("arg").split()
    delay = root.find("number[@id='delay']")
    check(delay is not None and delay.get("type") == "slider", "no delay slider")
    low, high, default = (int(delay.get(k)) for k in ("low", "high", "default"))
    check(low == 0 <= default <= high, f"delay range {low} {default} {high}")
    args += delay.get("arg").replace("%", str(default)).split()
    fps = root.find("boolean[@id='showfps']")
    check(fps is not None, "no frame rate checkbox")
    return args, fps.get("arg-set").split()


X11_OPTIONS = ("-root", "-window", "-window-id", "-delay", "-fps", "-display", "-geometry",
               "-visual", "-help")


def check_manual(path, title="VELMORA", options=X11_OPTIONS):
    """Clean for groff, mandoc and man, in section 6 with the version, every option, AUTHOR and
    COPYRIGHT."""
    for args in (["groff", "-man", "-Tutf8", "-ww", "-z", path], ["mandoc", "-T", "lint", path],
                 ["man", "--warnings", "-l", path]):
        result = subprocess.run(args, capture_output=True, text=True, timeout=30,
                                env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
        said = result.stdout if args[0] == "mandoc" else ""  # mandoc reports on stdout
        check(result.returncode == 0 and not result.stderr and not said,
              f"{args[0]}: status {result.returncode}, {said}{result.stderr}")
    with open(path) as f:
        text = f.read()
    check(re.match(rf'\.TH {title} 6 "\d{{4}}-\d\d-\d\d" "Velmora \d+\.\d+\.\d+"', text),
          f"the manual page's title line: {text.splitlines()[0]!r}")
    for section in ("AUTHOR", "COPYRIGHT", "EXIT STATUS"):
        check(f"\n.SH {section}\n" in text, f"the manual page has no {section}")
    for option in options:
        check(option.replace("-", "\\-") in text, f"the manual page lacks {option}")


def test_install_places_the_files_and_the_description_runs_the_program():
    prefix = install()
    try:
        paths = {k: os.path.join(prefix, v) for k, v in FILES.items()}
        for what, path in paths.items():
            check(os.path.isfile(path), f"{what} not installed at {FILES[what]}")
        check(os.access(paths["program"], os.X_OK), "the program is not executable")

        args, fps_args = command_line(paths["description"])
        check(args[:1] == ["--root"] and args[1:2] == ["--delay"], f"command line {args}")
        check(fps_args == ["--fps"], f"frame rate checkbox sets {fps_args}")

        check_manual(paths["manual"])
        check_manual(paths["Wayland manual"], "VELMORA-WAYLAND", ("-delay", "-fps", "-help"))
        check(os.access(paths["Wayland program"], os.X_OK), "velmora-wayland is not executable")

        with XSession() as x:
            for extra in ([], fps_args):
                win = x.make_window(480, 360)
                prog = x.start([paths["program"], *args, *extra],
                               extra_env={"XSCREENSAVER_WINDOW": hex(win)})
                img = wait_scene(x, win)
                corner = img.crop((0, img.height - 40, 120, img.height))
                readout = sum(1 for p in corner.getdata() if p == READOUT)
                if extra:
                    check(readout > 50, f"no frame rate readout: {readout} pixels of its colour")
                else:
                    check(readout == 0, f"a readout without -fps: {readout} pixels")
                prog.proc.terminate()
                check(prog.wait(5) == -signal.SIGTERM, f"{args + extra}: not ended by SIGTERM")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def test_uninstall_removes_the_files_and_the_folders_install_made_and_nothing_else():
    # (what, folders and files there before, installs, files that come in after the install)
    cases = [
        ("an empty root", [], 1, []),
        ("a root with the manual pages' and the framework's folders, installed twice",
         ["usr/libexec/", "usr/share/man/man6/other.6.gz",
          "usr/share/xscreensaver/config/other.xml"], 2, []),
        ("a root where the framework came after the install",
         ["usr/share/man/man6/"], 1, ["usr/share/xscreensaver/config/other.xml"]),
    ]
    for what, before, installs, after in cases:
        root = tempfile.mkdtemp(prefix="velmora-destdir-")
        try:
            for path in before:
                make_path(root, path)
            there_before = tree(root)
            for _ in range(installs):
                install("/usr", destdir=root)
            for path in FILES.values():
                check(os.path.isfile(os.path.join(root, "usr", path)),
                      f"{what}: usr/{path} not installed")
            for path in after:
                make_path(root, path)
            uninstall(root)
            left = tree(root)
            expected = there_before | {"/".join(p.split("/")[:i]) for p in after
                                       for i in range(1, p.count("/") + 2)}
            check(left == expected, f"{what}: left {sorted(left - expected)}, "
                  f"took {sorted(expected - left)}")
        finally:
            shutil.rmtree(root, ignore_errors=True)


def make_path(root, path):
    """A folder (path ending in /) or an empty file, with the folders that hold it."""
    full = os.path.join(root, path)
    os.makedirs(full if path.endswith("/") else os.path.dirname(full), exist_ok=True)
    if not path.endswith("/"):
        open(full, "w").close()


if __name__ == "__main__":
    run_tests(globals())
