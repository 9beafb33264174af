"""The Debian package, made by packaging/linux/make_deb.sh from this build's velmora (the release
command makes it the same way from its optimised build): its control fields (the framework only
suggested, the home page and the maintainer after the build's settings) and file list, that
lintian finds no error and its menu entry is valid, that the same build gives the same bytes, and that dpkg installs it into a
throwaway root (its dependencies met by what this machine has), where each program runs with its
libraries resolved, answers --help and draws a frame (velmora on a private display, velmora-wayland
on a private headless sway), and that a purge leaves nothing of it. velmora-wayland links no X
library."""

import gzip
import hashlib
import os
import re
import shutil
import signal
import subprocess
import tempfile

from wayland_session import Sway, wait_for_scene
from xsession import XSession, check, run_tests, wait_scene
from test_install import command_line

BUILD_DIR = os.environ.get("VELMORA_BUILD_DIR", "")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAKE_DEB = os.path.join(SOURCE_DIR, "packaging", "linux", "make_deb.sh")
PROGRAM = "usr/libexec/xscreensaver/velmora"
WAYLAND_PROGRAM = "usr/bin/velmora-wayland"
FILES = {  # every file of the package and its mode
    PROGRAM: 0o755,
    WAYLAND_PROGRAM: 0o755,
    "usr/share/man/man6/velmora-wayland.6.gz": 0o644,
    "usr/share/xscreensaver/config/velmora.xml": 0o644,
    "usr/share/man/man6/velmora.6.gz": 0o644,
    "usr/share/applications/screensavers/velmora.desktop": 0o644,
    "usr/share/doc/velmora/copyright": 0o644,
    "usr/share/doc/velmora/changelog.Debian.gz": 0o644,
    "usr/share/doc/velmora/README.Debian": 0o644,
}
README_LINE = "GL:   velmora --root   \\n\\"  # the line README.Debian gives for ~/.xscreensaver


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def make_package(folder, build=BUILD_DIR):
    result = run(["bash", MAKE_DEB, build, folder])
    check(result.returncode == 0, f"make_deb.sh: {result.stdout}{result.stderr}")
    check(result.stderr == "", f"make_deb.sh said: {result.stderr}")
    return result.stdout.strip()


def build_setting(name, build=BUILD_DIR):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        found = re.search(rf"^{name}:[A-Z]+=(.*)$", f.read(), re.M)
    return found.group(1) if found else None


def project_version():
    return build_setting("CMAKE_PROJECT_VERSION")


def build_with_settings(folder, settings):
    """A view of this build whose cache gives the settings other values: every entry of the build
    folder linked, the cache copied with those lines changed."""
    os.makedirs(folder)
    for name in os.listdir(BUILD_DIR):
        if name != "CMakeCache.txt":
            os.symlink(os.path.join(BUILD_DIR, name), os.path.join(folder, name))
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
        cache = f.read()
    for name, value in settings.items():
        cache = re.sub(rf"^{name}:([A-Z]+)=.*$", lambda m: f"{name}:{m.group(1)}={value}",
                       cache, flags=re.M)
        check(f"{name}:" in cache, f"{name} is not a setting of the build")
    with open(os.path.join(folder, "CMakeCache.txt"), "w") as f:
        f.write(cache)
    return folder


def fields(deb):
    text = run(["dpkg-deb", "-f", deb]).stdout
    return dict(re.findall(r"^(\S+): (.*(?:\n .*)*)", text, re.M))


def depends_alternatives(depends):
    """[["libc6"], ["libglu1-mesa", "libglu1"], ...]: the package names, versions left out."""
    return [[re.sub(r"\s*\(.*\)", "", alt).strip() for alt in item.split("|")]
            for item in depends.split(",")]


def owning_package(path):
    """The installed package that holds this library, or None."""
    for candidate in {path, os.path.realpath(path)}:
        result = run(["dpkg-query", "-S", candidate])
        if result.returncode == 0:
            return result.stdout.split(":", 1)[0]
    return None


def check_fields_and_files(deb):
    f = fields(deb)
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    version = project_version()
    check(os.path.basename(deb) == f"velmora_{version}-1_{arch}.deb", f"file name {deb}")
    # Like Debian's own programs of the framework, it only suggests the framework: velmora runs
    # without it, and recommending it pulls in some 160 packages more.
    for key, value in (("Package", "velmora"), ("Version", f"{version}-1"),
                       ("Architecture", arch), ("Suggests", "xscreensaver, swayidle"),
                       ("Recommends", None), ("Section", "x11"), ("Priority", "optional"),
                       ("Homepage", build_setting("VELMORA_HOME_PAGE_URL"))):
        check(f.get(key) == value, f"{key}: {f.get(key)!r}, not {value!r}")
    check(re.fullmatch(r"[^<>]+ <[^@<>\s]+@[^@<>\s]+>", f.get("Maintainer", "")),
          f"Maintainer: {f.get('Maintainer')!r}")
    synopsis, _, long_text = f.get("Description", "").partition("\n")
    check(synopsis and long_text.count("\n ") >= 2, f"Description: {f.get('Description')!r}")
    check(int(f.get("Installed-Size", "0")) > 0, f"Installed-Size: {f.get('Installed-Size')!r}")

    names = {n for alts in depends_alternatives(f.get("Depends", "")) for n in alts}
    check({"libc6", "libx11-6"} <= names, f"Depends: {f.get('Depends')!r}")
    return f, names


def check_file_list(deb):
    listing = run(["dpkg-deb", "--contents", deb]).stdout.splitlines()
    found, dirs = {}, set()
    for line in listing:
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        check(owner == "root/root", f"{path} belongs to {owner}")
        path = path[2:].rstrip("/")  # "./usr/..." to "usr/..."
        if mode.startswith("d"):
            check(mode == "drwxr-xr-x", f"{path}/: {mode}")
            dirs.add(path)
        else:
            found[path] = mode
    expected = {p: "-rwxr-xr-x" if m == 0o755 else "-rw-r--r--" for p, m in FILES.items()}
    check(found == expected, f"files {sorted(found.items())}, not {sorted(expected.items())}")
    parents = {"/".join(p.split("/")[:i]) for p in FILES for i in range(1, p.count("/") + 1)}
    check(dirs - {""} == parents, f"folders {sorted(dirs - {''})}")


def unpacked_texts(deb, folder):
    run(["dpkg-deb", "-x", deb, folder])
    with gzip.open(os.path.join(folder, "usr/share/doc/velmora/changelog.Debian.gz"), "rt") as f:
        changelog = f.read()
    with open(os.path.join(folder, "usr/share/doc/velmora/copyright")) as f:
        copyright_text = f.read()
    with open(os.path.join(folder, "usr/share/doc/velmora/README.Debian")) as f:
        readme = f.read()
    return changelog, copyright_text, readme


def test_package_fields_files_and_lintian():
    out = tempfile.mkdtemp(prefix="velmora-deb-")
    try:
        deb = make_package(os.path.join(out, "a"))
        _, depends = check_fields_and_files(deb)
        check_file_list(deb)

        program = os.path.join(out, "x", PROGRAM)
        changelog, copyright_text, readme = unpacked_texts(deb, os.path.join(out, "x"))
        check(changelog.startswith(f"velmora ({project_version()}-1) "),
              f"changelog: {changelog!r}")
        check(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
            "copyright is not in the machine-readable format")
        with open(os.path.join(SOURCE_DIR, "docs", "linux.md")) as f:
            linux_guide = f.read()
        for name, text in (("README.Debian", readme), ("docs/linux.md", linux_guide)):
            check(README_LINE in text and "/etc/X11/app-defaults/XScreenSaver" in text
                  and "Only One Screen Saver" in text
                  and "refuses to run as root" in " ".join(text.split()),
                  f"{name} lacks the line or the ways")
        wayland_lines = re.findall(r"^(?:  exec swayidle|    timeout 600).*(?:\n    .*)+", readme,
                                   re.M)
        check(len(wayland_lines) == 3 and all(block in linux_guide for block in wayland_lines),
              f"docs/linux.md lacks README.Debian's swayidle lines {wayland_lines}")
        # Every library each program asks for comes from a package that Depends names.
        wayland_program = os.path.join(out, "x", WAYLAND_PROGRAM)
        for binary in (program, wayland_program):
            needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]",
                                run(["readelf", "-d", binary]).stdout)
            resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", binary]).stdout,
                                       re.M))
            check(needed and set(needed) <= set(resolved), f"needed {needed}, resolved {resolved}")
            for lib in needed:
                owner = owning_package(resolved[lib])
                check(owner is not None and owner.split(":")[0] in depends,
                      f"{lib} comes from {owner}, which Depends does not name")
        # The Wayland program needs no X library, directly or through another library.
        x_libraries = [lib for lib in re.findall(r"^\s*(\S+) =>", run(["ldd", wayland_program])
                                                 .stdout, re.M)
                       if re.match(r"lib(X|xcb|GLX|GL\.)", lib)]
        check(not x_libraries, f"velmora-wayland links X libraries: {x_libraries}")
        desktop = run(["desktop-file-validate",
                       os.path.join(out, "x", "usr/share/applications/screensavers/velmora.desktop")])
        check(desktop.returncode == 0, f"desktop-file-validate: {desktop.stdout}{desktop.stderr}")
        for binary in (program, wayland_program):
            file_type = run(["file", "-b", binary]).stdout
            check("stripped" in file_type and "not stripped" not in file_type,
                  f"{binary}: {file_type}")

        lint = run(["lintian", "--fail-on", "error", deb])
        errors = [l for l in lint.stdout.splitlines() if l.startswith("E:")]
        check(lint.returncode == 0 and not errors, f"lintian: {lint.stdout}{lint.stderr}")

        # The same build makes the same bytes, wherever the package is made.
        again = make_package(os.path.join(out, "b"))
        digests = [hashlib.sha256(open(p, "rb").read()).hexdigest() for p in (deb, again)]
        check(digests[0] == digests[1], f"two packages of one build differ: {digests}")
    finally:
        shutil.rmtree(out, ignore_errors=True)


def test_package_home_page_and_maintainer_follow_the_build_settings():
    site = "https://www.example.org/velmora/?lang=en&from=deb"
    # (what, VELMORA_HOME_PAGE_URL, VELMORA_MAINTAINER, Homepage, Maintainer; None: refused)
    cases = [
        ("the banner's address alone", site, "", site,
         "Velmora developers <maintainers@example.org>"),
        ("a maintainer given too", "http://velmora.example.net:8080/", "Ann Example <ann@example.com>",
         "http://velmora.example.net:8080/", "Ann Example <ann@example.com>"),
        ("an address that is not a web address", "velmora.example.org", "", None, None),
    ]
    out = tempfile.mkdtemp(prefix="velmora-deb-")
    try:
        for i, (what, url, maintainer, homepage, maintainer_field) in enumerate(cases):
            build = build_with_settings(os.path.join(out, f"build{i}"), {
                "VELMORA_HOME_PAGE_URL": url, "VELMORA_MAINTAINER": maintainer})
            if homepage is None:
                result = run(["bash", MAKE_DEB, build, os.path.join(out, f"dist{i}")])
                check(result.returncode != 0 and "VELMORA_HOME_PAGE_URL" in result.stderr,
                      f"{what}: status {result.returncode}, {result.stderr!r}")
                continue
            f = fields(make_package(os.path.join(out, f"dist{i}"), build))
            check((f.get("Homepage"), f.get("Maintainer")) == (homepage, maintainer_field),
                  f"{what}: Homepage {f.get('Homepage')!r}, Maintainer {f.get('Maintainer')!r}")
    finally:
        shutil.rmtree(out, ignore_errors=True)


def throwaway_root(folder, depends):
    """An empty system for dpkg whose status lists this machine's packages of the names in
    Depends, so that dpkg checks the package's dependencies against what is installed here."""
    admin = os.path.join(folder, "var/lib/dpkg")
    for sub in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, sub))
    entries = []
    for name in sorted(depends):
        result = run(["dpkg-query", "-s", name])
        if result.returncode == 0:
            entries.append(result.stdout.strip() + "\n")
    with open(os.path.join(admin, "status"), "w") as f:
        f.write("\n".join(entries))
    open(os.path.join(admin, "available"), "w").close()


def dpkg(root, *args):
    user = [] if os.geteuid() == 0 else ["--force-not-root"]
    return run(["dpkg", f"--root={root}", *user, *args])


def test_package_installs_runs_and_purges_from_a_throwaway_root():
    out = tempfile.mkdtemp(prefix="velmora-deb-")
    root = os.path.join(out, "root")
    try:
        deb = make_package(os.path.join(out, "dist"))
        _, depends = check_fields_and_files(deb)
        throwaway_root(root, depends)
        before = {os.path.relpath(os.path.join(d, n), root)
                  for d, _, names in os.walk(root) for n in names}

        result = dpkg(root, "--install", deb)  # no --force-depends: they must be met
        check(result.returncode == 0, f"dpkg --install: {result.stdout}{result.stderr}")
        status = dpkg(root, "--status", "velmora").stdout
        check("Status: install ok installed" in status, f"dpkg --status: {status}")
        for path, mode in FILES.items():
            full = os.path.join(root, path)
            check(os.path.isfile(full) and os.stat(full).st_mode & 0o777 == mode,
                  f"{path} not installed with mode {oct(mode)}")

        for path, name in ((PROGRAM, "velmora"), (WAYLAND_PROGRAM, "velmora-wayland")):
            binary = os.path.join(root, path)
            ldd = run(["ldd", binary])
            check(ldd.returncode == 0 and "not found" not in ldd.stdout, f"{name} ldd: {ldd.stdout}")
            helped = run([binary, "--help"])
            check(helped.returncode == 0 and helped.stdout.startswith(f"usage: {name} ["),
                  f"{name} --help: status {helped.returncode}, {helped.stdout!r}")
        args, _ = command_line(os.path.join(root, "usr/share/xscreensaver/config/velmora.xml"))
        with XSession() as x:
            win = x.make_window(320, 240)
            prog = x.start([os.path.join(root, PROGRAM), *args],
                           extra_env={"XSCREENSAVER_WINDOW": hex(win)})
            wait_scene(x, win)
            prog.proc.send_signal(signal.SIGTERM)
            check(prog.wait(5) == -signal.SIGTERM, "it did not end by SIGTERM")
        with Sway() as sway:
            prog = sway.start([os.path.join(root, WAYLAND_PROGRAM)])
            wait_for_scene(lambda: sway.screenshot("HEADLESS-1"), "sway's output")
            prog.proc.send_signal(signal.SIGTERM)
            check(prog.wait(5) == -signal.SIGTERM, "velmora-wayland did not end by SIGTERM")

        result = dpkg(root, "--purge", "velmora")
        check(result.returncode == 0, f"dpkg --purge: {result.stdout}{result.stderr}")
        left = [os.path.relpath(os.path.join(d, n), root)
                for d, dirs, names in os.walk(root) for n in names + dirs]
        ours = [p for p in left if not p.startswith("var")]
        check(not ours, f"left after the purge: {ours}")
        check(not [p for p in left if "velmora" in p], f"dpkg still holds {left}")
        check(not dpkg(root, "--status", "velmora").stdout.count("install ok"),
              "dpkg still calls it installed")
        check(before <= set(left), "the purge took files that were there before")
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    run_tests(globals())
