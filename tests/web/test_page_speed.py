"""What keeps the home pages quick, as the browser meets them in headless Chromium: no stylesheet
to wait for before the first paint, the pictures the browser shows in WebP and smaller than the
PNG beside them, the Japanese page's text in a named Japanese font (no character found through the
font fallback), and how long the site's server lets a browser keep each kind of file."""

import os
import urllib.error
import urllib.request

from browser import SITE, check, chromium, fetch, run_tests, static_server

VERSION = os.environ.get("VELMORA_VERSION", "")
PAGES = ["index.html", "index.ja.html"]
YEAR = "public, max-age=31536000, immutable"


def test_style_in_the_page_pictures_in_webp_and_japanese_in_a_japanese_font():
    with static_server(SITE) as base, chromium() as page:
        for name in PAGES:
            page.open(base + name, 1366, 768)
            linked = page.evaluate("[...document.styleSheets].filter(s => s.href).map(s => s.href)")
            check(not linked, f"{name}: stylesheets to wait for: {linked}")
            check(page.evaluate("getComputedStyle(document.querySelector('.get-more')).color")
                  == "rgb(168, 208, 255)", f"{name}: the page's style is not applied")
            page.evaluate("window.scrollTo(0, document.body.scrollHeight)")  # the lazy pictures
            page.wait_for("[...document.images].every(i => i.complete)", 20, f"{name}'s pictures")
            shown = page.evaluate("""[...document.querySelectorAll('picture img')]
                .filter(i => i.currentSrc).map(i => [i.getAttribute('src'), i.currentSrc])""")
            check(len(shown) >= 2, f"{name}: pictures shown {shown}")
            for png, source in shown:
                check(source.endswith(".webp"), f"{name}: {png} is shown as {source}")
                webp_size = len(fetch(source)[1])
                png_size = len(fetch(base + png)[1])
                check(webp_size < png_size, f"{name}: {source} has {webp_size} bytes, the PNG "
                                            f"{png_size}")

        # Each Japanese text of the page in one font, found by its name.
        page.open(base + "index.ja.html", 1366, 768)
        document = page.call("DOM.getDocument", depth=-1)["root"]
        page.call("CSS.enable")
        for selector in (".pitch .lead", "#what p", "footer p"):
            node = page.call("DOM.querySelector", nodeId=document["nodeId"],
                             selector=selector)["nodeId"]
            fonts = page.call("CSS.getPlatformFontsForNode", nodeId=node)["fonts"]
            families = page.evaluate(f"getComputedStyle(document.querySelector({selector!r}))"
                                     ".fontFamily")
            named = [f["familyName"] for f in fonts
                     if f["familyName"].replace(" ", "") in families.replace(" ", "")]
            check(named and fonts[0]["familyName"] in named and len(fonts) == 1,
                  f"index.ja.html {selector}: drawn in {fonts}, named {families}")


def cache_control(url):
    request = urllib.request.Request(url, headers={"Accept-Encoding": "gzip"})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.headers.get("Cache-Control")
    except urllib.error.HTTPError as e:
        return e.code, e.headers.get("Cache-Control")


def test_the_server_lets_browsers_keep_what_never_changes_and_ask_again_for_the_rest():
    static = sorted(os.listdir(os.path.join(SITE, "static")))
    check(len(static) == 1, f"the fingerprinted folders: {static}")
    folder = f"static/{static[0]}"
    # (what, address in the site, Cache-Control)
    cases = [
        ("a page", "index.ja.html", "no-cache"),
        ("the bare address", "", "no-cache"),
        ("the service worker", "sw.js", "no-cache"),
        ("a manifest", "manifest.webmanifest", "no-cache"),
        ("the checksums", "downloads/SHA256SUMS", "no-cache"),
        ("a script, gzipped", f"{folder}/scene.js", YEAR),
        ("the module", f"{folder}/velmora_scene.wasm", YEAR),
        ("a picture", f"{folder}/images/scene.webp", YEAR),
        ("a download", f"downloads/Velmora-{VERSION}-setup.exe", YEAR),
        ("the favicon", "favicon.ico", "public, max-age=86400"),
        ("the cards' picture", "images/scene.png", "public, max-age=86400"),
        ("a file the folder lacks", f"{folder}/gone.js", "no-cache"),
    ]
    with static_server(SITE) as base:
        for what, address, expected in cases:
            status, given = cache_control(base + address)
            check(given == expected and status == (404 if "lacks" in what else 200),
                  f"{what} ({address}): {status}, Cache-Control {given!r}, not {expected!r}")


if __name__ == "__main__":
    run_tests(globals())
