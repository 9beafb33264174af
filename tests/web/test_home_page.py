"""index.html in headless Chromium: Japanese for a Japanese browser, English otherwise, and the
switch reached and pressed with the keyboard; the live scene at the top; pictures with texts; every
address inside the site resolving and nothing loaded from another site; the downloads listed as
the release files of the site's dist folder, with their sizes and sha256, served byte for byte.
Saves a picture of the page (home-page.png) in the work folder."""

import os
import re
import urllib.parse

from browser import (PUBLIC_URL, SITE, WORK, check, chromium, fetch, run_tests, sha256,
                     static_server, wait_until)

DIST = os.environ.get("VELMORA_WEB_DIST", "")
VERSION = os.environ.get("VELMORA_VERSION", "")
HEADINGS = {"ja": "Velmora とは", "en": "What Velmora is"}
ADDRESSES = {"ja": "index.ja.html", "en": "index.html"}
PAGES = ["index.html", "index.ja.html", "scene.html", "scene.ja.html"]
USER_AGENT = "Mozilla/5.0 (X11; Linux x86_64) velmora-tests"


def shown_language(page):
    return page.evaluate("""[location.pathname.split('/').pop(), document.documentElement.lang,
                             document.querySelector('#what h2').innerText.trim()]""")


def open_home(page, base, browser_languages):
    page.call("Emulation.setUserAgentOverride", userAgent=USER_AGENT,
              acceptLanguage=browser_languages)
    page.open(f"{base}index.html", 1024, 768)
    page.wait_for("document.documentElement.dataset.scene === 'running'", 60, "the live scene")


def expect_language(page, language, what):
    seen = shown_language(page)
    check(seen == [ADDRESSES[language], language, HEADINGS[language]], f"{what}: {seen}")


def test_speaks_the_browsers_language_and_switches_by_keyboard():
    with static_server(SITE) as base, chromium() as page:
        # A visitor from elsewhere at the bare address lands on the page of the browser's language.
        for languages, expected in (("ja-JP,ja", "ja"), ("en-GB,en", "en"), ("fr-FR,fr", "en")):
            page.call("Storage.clearDataForOrigin", origin=base.rstrip("/"),
                      storageTypes="local_storage")
            open_home(page, base, languages)
            expect_language(page, expected, f"browser {languages}")
            page.screenshot(os.path.join(WORK, f"home-page-{expected}.png"))

        # From the English page: Tab to the Japanese link, Enter; the choice stays for the next
        # visit from elsewhere to the bare address.
        def focused_link():
            page.key("Tab", "Tab", 9)
            return page.evaluate("document.activeElement.dataset.language === 'ja'")
        wait_until(focused_link, 20, "the language link reached with Tab")
        page.key("Enter", "Enter", 13, "\r")
        page.wait_for("location.pathname.endsWith('/index.ja.html') &&"
                      " document.readyState === 'complete'", 20, "the Japanese page after Enter")
        expect_language(page, "ja", "Enter on 日本語")
        page.open(f"{base}index.html", 1024, 768)
        page.wait_for("document.readyState === 'complete' && location.pathname.endsWith('.ja.html')",
                      20, "the remembered language")
        expect_language(page, "ja", "the bare address after choosing Japanese")
        page.screenshot(os.path.join(WORK, "home-page.png"))

        # Back to English by the switch: the English page stays, though the browser says Japanese.
        page.evaluate("document.querySelector('a[data-language=\"en\"]').click()")
        page.wait_for("location.pathname.endsWith('/index.html') &&"
                      " document.readyState === 'complete'", 20, "the English page")
        expect_language(page, "en", "the switch to English")
        check(not page.errors, f"console errors: {page.errors}")


def addresses(page):
    return page.evaluate("""Array.from(document.querySelectorAll(
        'a[href], img[src], link[href], script[src]'),
        e => e.getAttribute('href') || e.getAttribute('src'))""")


# The lowest contrast (WCAG's ratio) of any visible text on the page against the colour behind it.
LOWEST_CONTRAST = """(() => {
  const rgb = c => c.match(/[0-9.]+/g).map(Number);
  const light = ([r, g, b]) => [r, g, b].map(v => v / 255)
      .map(v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4))
      .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  const behind = e => {
    for (; e; e = e.parentElement) {
      const c = rgb(getComputedStyle(e).backgroundColor);
      if (c.length < 4 || c[3] > 0) return c;
    }
    return [255, 255, 255];
  };
  let lowest = [99, ''];
  for (const e of document.querySelectorAll('body *')) {
    if (!e.offsetParent || ![...e.childNodes].some(n => n.nodeType === 3 && n.data.trim())) continue;
    const [a, b] = [light(rgb(getComputedStyle(e).color)), light(behind(e))];
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    if (ratio < lowest[0]) lowest = [ratio, e.tagName + ': ' + e.textContent.trim().slice(0, 40)];
  }
  return lowest;
})()"""


def test_every_address_resolves_pictures_have_texts_and_text_is_readable():
    with static_server(SITE) as base, chromium() as page:
        for name in PAGES:
            page.requests.clear()
            page.open(base + name, 1024, 768)
            page.wait_for("document.documentElement.dataset.scene === 'running'", 60, name)
            for address in addresses(page):
                # The links between the languages name the address the site is published at.
                if address.startswith(PUBLIC_URL):
                    address = base + address[len(PUBLIC_URL):]
                url = urllib.parse.urljoin(base + name, address)
                check(url.startswith(base), f"{name}: {address} is outside the site")
                path, _, fragment = url[len(base):].partition("#")
                if fragment:
                    check(page.evaluate(f"document.getElementById({fragment!r}) !== null")
                          if path in ("", name) else False, f"{name}: no element #{fragment}")
                else:
                    status, _ = fetch(url)
                    check(status == 200, f"{name}: {address} gives {status}")
            outside = [u for u in page.requests if not u.startswith(base)]
            check(not outside, f"{name} loaded from elsewhere: {outside}")
            missing_text = page.evaluate("""Array.from(document.images)
                .filter(i => !(i.getAttribute('alt') || '').trim()).map(i => i.src)""")
            check(not missing_text, f"{name}: pictures without a text: {missing_text}")
            language = "ja" if ".ja." in name else "en"
            check(page.evaluate("document.documentElement.lang") == language, f"{name}: lang")
            ratio, where = page.evaluate(LOWEST_CONTRAST)
            print(f"{name}: lowest text contrast {ratio:.1f} ({where})")
            check(ratio >= 4.5, f"{name}: contrast {ratio:.2f} at {where}")
        check(not page.errors, f"console errors: {page.errors}")


def release_files():
    pattern = re.compile(rf"^(Velmora-{re.escape(VERSION)}-(setup\.exe|win64\.zip)|"
                         rf"velmora_{re.escape(VERSION)}-1_amd64\.deb)$")
    return sorted(n for n in os.listdir(DIST) if pattern.match(n))


def test_downloads_are_the_release_files_with_their_sizes_and_sha256():
    expected = release_files()
    check(len(expected) == 3, f"the test's dist folder holds {expected}")
    with static_server(SITE) as base, chromium() as page:
        page.open(f"{base}index.html", 1024, 768)
        rows = page.evaluate("""Array.from(document.querySelectorAll('table.downloads tbody tr'),
            r => [r.querySelector('a').getAttribute('href'), r.querySelector('a').innerText,
                  r.cells[2].dataset.bytes, r.querySelector('.sha256').innerText])""")
        listed = sorted(name for _, name, _, _ in rows)
        check(listed == expected, f"listed {listed}, release files {expected}")
        for href, name, size, digest in rows:
            with open(os.path.join(DIST, name), "rb") as f:
                data = f.read()
            check(int(size) == len(data), f"{name}: listed {size} bytes, the file has {len(data)}")
            check(digest == sha256(data), f"{name}: listed sha256 {digest}")
            status, served = fetch(urllib.parse.urljoin(base, href))
            check(status == 200 and served == data, f"{name}: the served file differs")
        _, sums = fetch(base + "downloads/SHA256SUMS")
        check(sorted(sums.decode().split("\n")[:-1]) ==
              sorted(f"{sha256(open(os.path.join(DIST, n), 'rb').read())}  {n}" for n in expected),
              "SHA256SUMS does not match the files")


if __name__ == "__main__":
    run_tests(globals())
