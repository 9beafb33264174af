"""The scene page without the network, in headless Chromium: visited once, then with the site's
server gone, a reload opens the page and the scene moves; a new build's service worker takes the
old build's cache away. Never a download in the cache. And what makes the site installable: the
manifest of each language as the browser reads it (no errors, nothing missing for an install), its
icons, and the favicon at /favicon.ico."""

import base64
import glob
import io
import json
import os
import shutil
import subprocess
import urllib.error

from PIL import Image, ImageChops

from browser import (ROOT, SITE, WORK, check, chromium, fetch, free_port, run_tests,
                     static_server, wait_until)

DIST = os.environ.get("VELMORA_WEB_DIST", "")
VERSION = os.environ.get("VELMORA_VERSION", "")
BUILDER = os.path.join(ROOT, "site", "build_site.py")


def build(out, module):
    done = subprocess.run(["/usr/bin/python3", BUILDER, "--out", out, "--scene", module, "--dist",
                           DIST, "--version", VERSION], capture_output=True, text=True,
                          timeout=120)
    check(done.returncode == 0, f"the build: {done.stderr}")


def cache_name(site):
    with open(os.path.join(site, "sw.js"), encoding="utf-8") as f:
        return json.loads(f.read().split("const CACHE = ", 1)[1].split(";", 1)[0])


CACHED = """caches.keys().then(names => Promise.all(names.map(name => caches.open(name)
  .then(cache => cache.keys()).then(requests => [name, requests.map(r =>
    new URL(r.url).pathname.slice(1))])))).then(JSON.stringify)"""


def cached(page):
    return dict(json.loads(page.evaluate(CACHED, await_promise=True)))


def screenshot(page):
    data = page.call("Page.captureScreenshot", format="png")["data"]
    return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def moves(page, what):
    """The scene on the screen, not black, and changing."""
    first = screenshot(page)
    check(first.getbbox() is not None, f"{what}: the page is black")
    changed = lambda: sum(ImageChops.difference(first, screenshot(page)).convert("L")
                          .histogram()[9:]) > 200
    wait_until(changed, 20, f"{what}: the scene moving")


def test_the_scene_page_opens_offline_once_visited_and_a_new_build_replaces_its_cache():
    # The test's own site (served, stopped and served again) from the built site's module; the
    # second build's module differs by a comment, as a new release's does.
    module = {name: os.path.join(WORK, name) for name in ("module-a", "module-b")}
    for name in ("velmora_scene.js", "velmora_scene.wasm"):
        found = glob.glob(os.path.join(SITE, "static", "*", name))
        check(len(found) == 1, f"the built site's {name}: {found}")
        for folder in module.values():
            os.makedirs(folder, exist_ok=True)
            shutil.copyfile(found[0], os.path.join(folder, name))
    with open(os.path.join(module["module-b"], "velmora_scene.js"), "a") as f:
        f.write("\n// the next build\n")
    site = os.path.join(WORK, "site")
    shutil.rmtree(site, ignore_errors=True)
    build(site, module["module-a"])
    first_cache = cache_name(site)
    port = free_port()
    with chromium() as page:
        with static_server(site, port) as base:
            page.open(base + "scene.html", 640, 480)
            page.wait_for("document.documentElement.dataset.scene === 'running'", 60, "the scene")
            page.wait_for("navigator.serviceWorker.controller !== null", 30, "the service worker")
            kept = cached(page)
            check(list(kept) == [first_cache], f"the caches after a visit: {list(kept)}")
            for name in ("scene.html", "scene.ja.html", "velmora_scene.js", "velmora_scene.wasm",
                         "images/scene.png"):
                check(any(n == name or n.endswith("/" + name) for n in kept[first_cache]),
                      f"{name} is not kept: {kept[first_cache]}")
            # A download fetched by the page goes by the worker and stays out of the cache.
            download = f"downloads/Velmora-{VERSION}-win64.zip"
            check(page.evaluate(f"fetch({download!r}).then(a => a.status)", await_promise=True)
                  == 200, "the download through the page")
            check(not [n for names in cached(page).values() for n in names if "downloads" in n],
                  f"a download is in the cache: {cached(page)}")
        try:
            fetch(base + "scene.html")
            check(False, "the site still answers with its server stopped")
        except (urllib.error.URLError, OSError):
            pass

        # Offline: the reload is the page from the cache, and the scene moves.
        page.call("Page.reload")
        page.wait_for("document.readyState === 'complete' && "
                      "document.documentElement.dataset.scene === 'running'", 60,
                      "the scene page offline")
        moves(page, "offline")
        page.call("Page.navigate", url=base + "scene.ja.html?showfps=1")
        page.wait_for("document.documentElement.lang === 'ja' && "
                      "document.documentElement.dataset.scene === 'running'", 60,
                      "the Japanese scene page offline")
        moves(page, "offline, in Japanese")

        # A new build at the same address: its worker takes over and the old cache goes.
        build(site, module["module-b"])
        second_cache = cache_name(site)
        check(second_cache != first_cache, "the new build's cache has the old one's name")
        with static_server(site, port):
            page.call("Page.reload")
            page.wait_for("document.documentElement.dataset.scene === 'running'", 60,
                          "the scene page of the new build")
            wait_until(lambda: list(cached(page)) == [second_cache], 30,
                       f"the caches to be the new build's {second_cache} alone")
            kept = cached(page)[second_cache]
            new_module = [n for n in kept if n.endswith("velmora_scene.js")]
            _, served = fetch(base + new_module[0])
            check(served.endswith(b"// the next build\n"), "the new build's module is not kept")
        page.call("Page.reload")
        page.wait_for("document.readyState === 'complete' && "
                      "document.documentElement.dataset.scene === 'running'", 60,
                      "the new build's scene page offline")
        moves(page, "offline, the new build")
        check(not page.errors or all("Failed to load resource" in e or "ERR_CONNECTION_REFUSED"
                                     in e for e in page.errors),
              f"console errors: {page.errors}")


def test_each_language_has_an_installable_manifest_with_its_icons_and_the_site_a_favicon():
    with static_server(SITE) as base, chromium() as page:
        for name, language in (("scene.html", "en"), ("scene.ja.html", "ja"),
                               ("index.html", "en"), ("index.ja.html", "ja")):
            page.open(base + name, 800, 600)
            read = page.call("Page.getAppManifest")
            check(read.get("url", "").startswith(base) and not read.get("errors"),
                  f"{name}: the manifest {read.get('url')}: {read.get('errors')}")
            manifest = json.loads(read["data"])
            check(manifest["lang"] == language and manifest["start_url"] ==
                  ("scene.html" if language == "en" else "scene.ja.html"),
                  f"{name}: the manifest is {manifest['lang']}, starts at {manifest['start_url']}")
            missing = page.call("Page.getInstallabilityErrors").get("installabilityErrors")
            check(not missing, f"{name}: the browser would not install it: {missing}")
            for entry in manifest["icons"]:
                status, kind, data = fetch(base + entry["src"], with_type=True)
                with Image.open(io.BytesIO(data)) as picture:
                    check(status == 200 and kind == entry["type"] and
                          "%dx%d" % picture.size == entry["sizes"],
                          f"{name}: the icon {entry['src']} is {kind} {picture.size}")
        status, kind, data = fetch(base + "favicon.ico", with_type=True)
        with Image.open(io.BytesIO(data)) as picture:
            check(status == 200 and picture.format == "ICO" and "icon" in kind,
                  f"/favicon.ico: {status} {kind} {picture.format}")


if __name__ == "__main__":
    run_tests(globals())
