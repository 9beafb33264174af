"""The site's builder and scripts/web.sh with folders and ports that are not theirs: the builder
writes only into a folder of its own (new, empty, or a site it built) and leaves every other
folder as it was, saying why in one line with status 1; web.sh says in one line that its port is
taken, before it builds anything."""

import os
import re
import shutil
import socket
import subprocess

from browser import ROOT, WORK, check, run_tests

BUILDER = os.path.join(ROOT, "site", "build_site.py")


def write_files(folder, files):
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def read_files(folder):
    found = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def build(tree, out, dist):
    """Runs the builder of `tree` (a checkout); returns (status, lines it printed on stderr)."""
    done = subprocess.run(["/usr/bin/python3", os.path.join(tree, "site", "build_site.py"),
                           "--out", out, "--dist", dist, "--scene", os.path.join(WORK, "scene"),
                           "--version", "1.0.0"], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stderr.splitlines()


def copy_of_the_checkout(where):
    """The parts of the checkout the builder reads, in a folder of the test's own (the builder of
    that copy takes it for its checkout, so that refusing it can be tried without risk)."""
    tree = os.path.join(WORK, where)
    shutil.rmtree(tree, ignore_errors=True)
    shutil.copytree(os.path.join(ROOT, "site"), os.path.join(tree, "site"))
    shutil.copytree(os.path.join(ROOT, "docs", "images"), os.path.join(tree, "docs", "images"))
    for part in ("assets/settings_dialog/velmora.ico", "cmake/Velmora.cmake",
                 "host/settings_dialog/CMakeLists.txt"):
        os.makedirs(os.path.dirname(os.path.join(tree, part)), exist_ok=True)
        shutil.copyfile(os.path.join(ROOT, part), os.path.join(tree, part))
    write_files(tree, {"README.md": b"someone's checkout\n"})
    return tree


SOMEONES_FILES = {"photo.jpg": b"\xff\xd8 a photo", "notes.txt": b"notes\n",
                  "trips/2025/map.txt": b"a map\n"}
RELEASE_FILE = {"Velmora-1.0.0-win64.zip": b"a release\n"}


def test_the_builder_writes_only_into_a_folder_of_its_own():
    write_files(os.path.join(WORK, "scene"), {"velmora_scene.js": b"//", "velmora_scene.wasm": b""})
    tree = copy_of_the_checkout("tree")
    dist = os.path.join(WORK, "dist")
    shutil.rmtree(dist, ignore_errors=True)
    write_files(dist, RELEASE_FILE)
    site = os.path.join(WORK, "site")
    shutil.rmtree(site, ignore_errors=True)

    # A new folder, then the same again: the site it made it may make anew.
    for attempt in (1, 2):
        status, said = build(tree, site, dist)
        check(status == 0 and not said, f"build {attempt} into its own folder: {status} {said}")
        check(os.path.isfile(os.path.join(site, "index.ja.html")), f"build {attempt}: no site")
    made = read_files(site)

    # (what, --out, --dist, the files that must survive there, words the one line must have)
    someones = os.path.join(WORK, "someones")
    cases = [
        ("a folder of someone's files", someones, dist, SOMEONES_FILES, "did not write"),
        ("the site with someone's file put in", site, dist, {"notes.txt": b"mine\n"},
         "did not write"),
        ("the dist folder", dist, dist, RELEASE_FILE, "--dist"),
        ("a folder that holds the dist folder", os.path.join(WORK, "holder"),
         os.path.join(WORK, "holder", "dist"), {"dist/" + n: d for n, d in RELEASE_FILE.items()},
         "--dist"),
        ("the checkout", tree, dist, {"README.md": b"someone's checkout\n"}, "checkout"),
    ]
    for what, out, dist_given, files, words in cases:
        write_files(out, files)
        before = read_files(out)
        status, said = build(tree, out, dist_given)
        check(status == 1, f"{what}: status {status}, said {said}")
        check(len(said) == 1 and words in said[0] and "Traceback" not in said[0],
              f"{what}: said {said}")
        check(read_files(out) == before, f"{what}: the folder changed")
    os.remove(os.path.join(site, "notes.txt"))
    check(read_files(site) == made, "the site changed while it was refused")
    check(not [n for n in os.listdir(WORK) if ".building-" in n], "a half-built folder was left")


def web_sh_check(out, dist):
    """scripts/web.sh --build with this --out, as far as its check of the folder; (status, lines
    on stderr)."""
    done = subprocess.run(["bash", os.path.join(ROOT, "scripts", "web.sh"), "--build", "--no-deps",
                           "--out", out, "--dist", dist], capture_output=True, text=True,
                          timeout=60)
    return done.returncode, done.stderr.splitlines()


def folder_state(folder):
    """Every entry under folder with what it is: a file's bytes, a link's target, or a folder."""
    state = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            key = os.path.relpath(path, folder)
            if os.path.islink(path):
                state[key] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                state[key] = ("folder",)
            else:
                with open(path, "rb") as f:
                    state[key] = ("file", f.read())
    return state


def test_a_site_list_naming_paths_outside_its_folder_deletes_nothing():
    write_files(os.path.join(WORK, "scene"), {"velmora_scene.js": b"//", "velmora_scene.wasm": b""})
    dist = os.path.join(WORK, "dist-outside")
    shutil.rmtree(dist, ignore_errors=True)
    write_files(dist, RELEASE_FILE)
    # Someone's files beside the site's folder, which the probes aim at.
    victims = os.path.join(WORK, "victims")
    shutil.rmtree(victims, ignore_errors=True)
    write_files(victims, {"victim.txt": b"keep me\n", "folder/inner.txt": b"keep me too\n"})
    victim = os.path.join(victims, "victim.txt")

    # (what, the names the list holds, what is in the folder: a link's target, or None for a
    # folder)
    cases = [
        ("a name with ..", ["../victims/victim.txt"], {}),
        ("a name with .. inside it", ["images", "images/../../victims/victim.txt"],
         {"images": None}),
        ("an absolute name", [victim], {}),
        ("an absolute folder", [os.path.join(victims, "folder")], {}),
        ("a name through a link to a folder outside", ["elsewhere", "elsewhere/victim.txt"],
         {"elsewhere": victims}),
        ("a link to a file outside", ["victim-link"], {"victim-link": victim}),
    ]
    for runner in ("build_site.py", "web.sh"):
        for what, names, made in cases:
            out = os.path.join(WORK, "probe")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            for name, target in made.items():
                if target is None:
                    os.makedirs(os.path.join(out, name))
                else:
                    os.symlink(target, os.path.join(out, name))
            write_files(out, {".velmora-site": "".join(f"{n}\n" for n in names).encode()})
            before, victims_before = folder_state(out), folder_state(victims)
            if runner == "web.sh":
                status, said = web_sh_check(out, dist)
            else:
                status, said = build(ROOT, out, dist)
            check(status == 1, f"{runner}, {what}: status {status}, said {said}")
            check(len(said) == 1 and ".velmora-site" in said[0] and "Traceback" not in said[0],
                  f"{runner}, {what}: said {said}")
            check(folder_state(victims) == victims_before,
                  f"{runner}, {what}: files outside --out were deleted")
            check(folder_state(out) == before, f"{runner}, {what}: --out changed")


ABSOLUTE = re.compile(rb"""https?://[^\s"'<>)]+""")


def release_sh_until_its_build(tree, environment):
    """scripts/release.sh of a copy of the checkout that holds what it reads before building,
    with a cmake that fails: what it says before the build; (status, stdout, stderr lines)."""
    for part in ("scripts/release.sh", "site/build_site.py", "host/settings_dialog/CMakeLists.txt"):
        os.makedirs(os.path.dirname(os.path.join(tree, part)), exist_ok=True)
        shutil.copyfile(os.path.join(ROOT, part), os.path.join(tree, part))
    tools = os.path.join(tree, "stand-in-tools")
    write_files(tree, {"scripts/install-deps.sh": b"exit 0\n",
                       "stand-in-tools/cmake": b"#!/bin/sh\necho cmake stands in here; exit 1\n"})
    os.chmod(os.path.join(tools, "cmake"), 0o755)
    done = subprocess.run(["bash", os.path.join(tree, "scripts", "release.sh"), "--no-check"],
                          capture_output=True, text=True, timeout=60,
                          env={**environment, "PATH": tools + os.pathsep + os.environ["PATH"]})
    return done.returncode, done.stdout, done.stderr.splitlines()


def test_every_absolute_address_is_the_home_page_and_a_placeholder_is_said():
    write_files(os.path.join(WORK, "scene"), {"velmora_scene.js": b"//", "velmora_scene.wasm": b""})
    tree = copy_of_the_checkout("tree-addresses")
    dist = os.path.join(WORK, "dist-addresses")
    shutil.rmtree(dist, ignore_errors=True)
    write_files(dist, RELEASE_FILE)
    plain = {k: v for k, v in os.environ.items() if k != "VELMORA_HOME_PAGE_URL"}
    # (how the address is given, the environment, the builder's --url, the address, placeholder?)
    cases = [
        ("the build's default", plain, None, "https://www.velmora.example/", True),
        ("VELMORA_HOME_PAGE_URL", {**plain, "VELMORA_HOME_PAGE_URL": "https://velmora.net/saver"},
         None, "https://velmora.net/saver/", False),
        ("--url", plain, "https://screens.example.org/velmora/", "https://screens.example.org/velmora/",
         True),
        ("--url over the environment", {**plain, "VELMORA_HOME_PAGE_URL": "https://a.example/"},
         "https://velmora.org/", "https://velmora.org/", False),
    ]
    for what, environment, url, expected, placeholder in cases:
        site = os.path.join(WORK, "site-addresses")
        shutil.rmtree(site, ignore_errors=True)
        command = ["/usr/bin/python3", os.path.join(tree, "site", "build_site.py"), "--out", site,
                   "--dist", dist, "--scene", os.path.join(WORK, "scene"), "--version", "1.0.0"]
        done = subprocess.run(command + (["--url", url] if url else []), capture_output=True,
                              text=True, timeout=60, env=environment)
        summary = done.stdout.splitlines()
        check(done.returncode == 0 and len(summary) == 1 and expected in summary[0],
              f"{what}: status {done.returncode}, said {summary} {done.stderr}")
        check(("is a placeholder" in summary[0]) == placeholder and
              ("VELMORA_HOME_PAGE_URL" in summary[0]) == placeholder,
              f"{what}: the summary is {summary[0]!r}")
        found = set()
        for name, data in read_files(site).items():
            if not name.startswith("downloads/"):
                found |= {(name, m.decode()) for m in ABSOLUTE.findall(data)}
        pages = {name for name, _ in found}
        check({"index.html", "index.ja.html", "scene.html", "scene.ja.html"} <= pages,
              f"{what}: absolute addresses only in {sorted(pages)}")
        stray = sorted((name, address) for name, address in found
                       if not address.startswith(expected))
        check(not stray, f"{what}: addresses not of {expected}: {stray[:4]}")

        # release.sh says it in one line before it builds, and only for a placeholder.
        if url is None:
            status, said, warned = release_sh_until_its_build(os.path.join(WORK, "release-tree"),
                                                              environment)
            check(status == 1 and "cmake stands in here" in said, f"{what}: release.sh went "
                  f"{status}, {said[-200:]!r} {warned}")
            expected_lines = 1 if placeholder else 0
            check(len(warned) == expected_lines and all(
                  "is a placeholder" in w and expected in w and "VELMORA_HOME_PAGE_URL" in w
                  for w in warned), f"{what}: release.sh said {warned}")


def test_a_version_that_changes_txt_does_not_name_is_not_built():
    write_files(os.path.join(WORK, "scene"), {"velmora_scene.js": b"//", "velmora_scene.wasm": b""})
    dist = os.path.join(WORK, "dist-changes")
    write_files(dist, RELEASE_FILE)
    site = os.path.join(WORK, "site-of-an-unknown-version")
    done = subprocess.run(["/usr/bin/python3", BUILDER, "--out", site, "--dist", dist, "--scene",
                           os.path.join(WORK, "scene"), "--version", "9.9.9"],
                          capture_output=True, text=True, timeout=60)
    said = done.stderr.splitlines()
    check(done.returncode == 1 and len(said) == 1 and "9.9.9" in said[0] and
          "changes.txt" in said[0] and "Traceback" not in said[0],
          f"status {done.returncode}, said {said}")
    check(not os.path.exists(site) and not [n for n in os.listdir(WORK) if ".building-" in n],
          "a site, or half of one, was written")


# Where a page names another file of the site (no scheme): links, scripts, pictures and their
# WebP forms, less any query, fragment or srcset width.
LOCAL_ADDRESS = re.compile(r'\b(?:href|src|srcset)="(?![a-z][a-z0-9+.-]*:)([^"#?\s]+)[^"]*"')


def test_every_page_names_only_files_the_site_holds_with_release_files_or_none():
    write_files(os.path.join(WORK, "scene"), {"velmora_scene.js": b"//", "velmora_scene.wasm": b""})
    # (what the dist folder holds, what the site must then offer besides its pages)
    cases = [({}, set()),
             (RELEASE_FILE, {"downloads/Velmora-1.0.0-win64.zip", "downloads/SHA256SUMS"})]
    for files, offered in cases:
        what = f"with {sorted(files) or 'no release files'}"
        dist = os.path.join(WORK, "dist-links")
        site = os.path.join(WORK, "site-links")
        for folder in (dist, site):
            shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(dist)
        write_files(dist, files)
        status, said = build(ROOT, site, dist)
        check(status == 0, f"{what}: the builder went {status}, said {said}")
        held = set(read_files(site))
        check(offered <= held, f"{what}: the site lacks {sorted(offered - held)}")
        missing = sorted({(page, address) for page in held if page.endswith(".html")
                          for address in LOCAL_ADDRESS.findall(open(os.path.join(site, page)).read())
                          if address not in held})
        check(not missing, f"{what}: pages name files the site does not hold: {missing}")


def test_web_sh_says_when_its_port_is_taken():
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        out = os.path.join(WORK, "site-on-a-taken-port")
        done = subprocess.run(["bash", os.path.join(ROOT, "scripts", "web.sh"), "--no-deps",
                               "--port", str(port), "--out", out],
                              capture_output=True, text=True, timeout=60)
    said = done.stderr.splitlines()
    check(done.returncode == 1, f"status {done.returncode}, said {said}")
    check(len(said) == 1 and f"Port {port}" in said[0] and "is taken" in said[0]
          and "--port" in said[0] and "Traceback" not in said[0], f"said {said}")
    check(not os.path.exists(out), "web.sh built the site for a port it could not serve on")


if __name__ == "__main__":
    run_tests(globals())
