"""The home page's first screen as visitors meet it in headless Chromium, by where things are on
the screen: at each window size and in both languages, the scene, the sentence of what Velmora is
and the download button for the visitor's system (its version and size those of the file) lie
within the first screen, uncovered, with the downloads right after; and the footer with the maker,
the release's date, what changed and how to check a download, whose Linux command works on the
files as served."""

import os
import re
import subprocess
import urllib.parse

from browser import ROOT, SITE, WORK, check, chromium, fetch, run_tests, static_server

VERSION = os.environ.get("VELMORA_VERSION", "")
SIZES = [(1920, 1080), (1366, 768), (768, 1024), (390, 844), (360, 740)]
PAGES = {"en": "index.html", "ja": "index.ja.html"}
# (system, a browser of it, the file its button offers or None for the scene page)
SYSTEMS = {
    "linux": ("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/126.0 Safari/537.36", f"velmora_{VERSION}-1_amd64.deb"),
    "windows": ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                "Chrome/126.0 Safari/537.36", f"Velmora-{VERSION}-setup.exe"),
    "other": ("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/126.0 Safari/537.36", None),
}
# Every system at the widest and the narrowest screen, the visitor of this machine's at all.
CASES = [(system, size, language) for size in SIZES for language in PAGES
         for system in (SYSTEMS if size in (SIZES[1], SIZES[-1]) else ["linux"])]

# Where a thing is: its box, and whether the element drawn at its middle is it (not covered).
PLACE = """(selector => {
  const shown = [...document.querySelectorAll(selector)].filter(e => e.getClientRects().length);
  if (shown.length !== 1) return {count: shown.length};
  const e = shown[0], r = e.getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return {count: 1, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
          uncovered: e === top || e.contains(top), text: e.innerText.replace(/\\s+/g, ' ').trim(),
          href: e.getAttribute('href')};
})"""

SIZE_WORDS = re.compile(r"(\d+(?:\.\d)?) (bytes|KiB|MiB)")


def bytes_of(shown):
    """The bytes a shown size stands for, with how far its rounding may be off."""
    number, unit = SIZE_WORDS.fullmatch(shown).groups()
    scale = {"bytes": 1, "KiB": 1024, "MiB": 1024 * 1024}[unit]
    return float(number) * scale, (0.5 if "." not in number else 0.05) * scale


def open_as(page, url, system, width, height):
    page.call("Emulation.setUserAgentOverride", userAgent=SYSTEMS[system][0])
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
              deviceScaleFactor=1, mobile=width < 1000)
    page.call("Page.navigate", url=url)
    page.wait_for("document.readyState === 'complete' && document.documentElement.dataset.scene"
                  " === 'running'", 60, f"{url} at {width}x{height}")


def test_the_first_screen_shows_the_scene_a_sentence_and_the_visitors_download():
    with static_server(SITE) as base, chromium() as page:
        for system, (width, height), language in CASES:
            what = f"{PAGES[language]}, {system}, {width}x{height}"
            open_as(page, base + PAGES[language], system, width, height)
            places = {name: page.evaluate(f"{PLACE}({selector!r})") for name, selector in
                      (("scene", "#velmora-scene"), ("sentence", ".pitch .lead"),
                       ("button", ".get-button"), ("downloads", "#downloads h2"))}
            for name in ("scene", "sentence", "button"):
                place = places[name]
                check(place["count"] == 1, f"{what}: {place['count']} {name}s shown")
                check(0 <= place["left"] < place["right"] <= width and
                      0 <= place["top"] < place["bottom"] <= height,
                      f"{what}: the {name} is not within the first screen: {place}")
                check(place["uncovered"], f"{what}: something lies over the {name}")
            check(places["scene"]["bottom"] - places["scene"]["top"] >= height / 4,
                  f"{what}: the scene is only {places['scene']} of the screen")
            sentence = places["sentence"]["text"]
            check(sentence.startswith("Velmora") and len(re.findall(r"[.。]", sentence)) == 1,
                  f"{what}: the sentence is {sentence!r}")
            button, wanted = places["button"], SYSTEMS[system][1]
            if wanted is None:  # the scene page, and the list of downloads beside it
                check(button["href"] == PAGES[language].replace("index", "scene"),
                      f"{what}: the button leads to {button['href']}")
                more = page.evaluate(f"{PLACE}('.get-more')")
                check(more["count"] == 1 and more["href"] == "#downloads" and
                      more["bottom"] <= height, f"{what}: the list of downloads is {more}")
            else:
                check(button["href"] == f"downloads/{wanted}",
                      f"{what}: the button offers {button['href']}, not {wanted}")
                listed = page.evaluate(f"""[...document.querySelectorAll('table.downloads tr')]
                    .filter(r => r.querySelector('a') && r.querySelector('a').innerText ===
                                 {wanted!r}).map(r => r.querySelector('td.size').dataset.bytes)""")
                size = SIZE_WORDS.search(button["text"])
                check(VERSION in button["text"] and size, f"{what}: the button says "
                      f"{button['text']!r}, with no version or size")
                shown, within = bytes_of(size.group(0))
                check(listed and abs(shown - int(listed[0])) <= within,
                      f"{what}: the button says {size.group(0)}, the file has {listed} bytes")
            # The downloads come next: their heading right under the first screen's words.
            gap = places["downloads"]["top"] - max(places["button"]["bottom"],
                                                    places["sentence"]["bottom"])
            check(0 < gap < 120, f"{what}: {gap:.0f} px from the button to the downloads")
            if system == "linux":
                page.screenshot(os.path.join(WORK, f"first-screen-{language}-{width}x{height}.png"))
        check(not page.errors, f"console errors: {page.errors}")


def maker():
    with open(os.path.join(ROOT, "cmake", "Velmora.cmake"), encoding="utf-8") as f:
        return re.search(r'set\(VELMORA_COMPANY_NAME "([^"]*)"', f.read()).group(1)


def what_changed():
    with open(os.path.join(ROOT, "site", "changes.txt"), encoding="utf-8") as f:
        lines = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    start = lines.index(VERSION)
    return dict(line.split(": ", 1) for line in lines[start + 1:start + 3])


def test_the_footer_says_who_when_what_changed_and_how_to_check_a_download():
    changed = what_changed()
    with static_server(SITE) as base, chromium() as page:
        for language, name in PAGES.items():
            page.open(base + name, 1366, 768)
            footer = page.evaluate("document.querySelector('footer').innerText")
            for words in (maker(), "2026-01-01", VERSION, changed[language],
                          f"certutil -hashfile Velmora-{VERSION}-setup.exe SHA256",
                          "sha256sum -c --ignore-missing SHA256SUMS"):
                check(words in footer, f"{name}: the footer does not say {words!r}: {footer!r}")
            # Sizes in binary units written as such, each true to its file, and on a desktop
            # each size and each sha256 on one line.
            cells = page.evaluate("""[...document.querySelectorAll('table.downloads td.size')].map(
                c => { const r = document.createRange(); r.selectNodeContents(c.lastChild);
                       return [c.dataset.bytes, c.lastChild.textContent,
                               new Set([...r.getClientRects()].map(x => Math.round(x.bottom))).size]; })""")
            check(len(cells) == 3, f"{name}: {len(cells)} sizes")
            for size, shown, lines in cells:
                check(SIZE_WORDS.fullmatch(shown), f"{name}: a size written {shown!r}")
                value, within = bytes_of(shown)
                check(abs(value - int(size)) <= within, f"{name}: {shown} for {size} bytes")
                check(lines == 1, f"{name}: {shown} takes {lines} lines")
            hashes = page.evaluate("""[...document.querySelectorAll('code.sha256')].map(c => {
                const r = document.createRange(); r.selectNodeContents(c);
                return new Set([...r.getClientRects()].map(x => Math.round(x.bottom))).size; })""")
            check(hashes == [1, 1, 1], f"{name}: the sha256 take {hashes} lines at 1366 px")

        # The Linux check, as the footer gives it, on the files as served.
        folder = os.path.join(WORK, "downloaded")
        os.makedirs(folder, exist_ok=True)
        links = page.evaluate("[...document.querySelectorAll('table.downloads a')]"
                              ".map(a => a.getAttribute('href'))") + ["downloads/SHA256SUMS"]
        for link in links[1:]:  # all but the first: the check passes over a missing one
            _, data = fetch(urllib.parse.urljoin(base, link))
            with open(os.path.join(folder, os.path.basename(link)), "wb") as f:
                f.write(data)
        done = subprocess.run(["sha256sum", "-c", "--ignore-missing", "SHA256SUMS"], cwd=folder,
                              capture_output=True, text=True, timeout=30)
        said = done.stdout.splitlines()
        check(done.returncode == 0 and len(said) == 2 and all(s.endswith(": OK") for s in said),
              f"sha256sum -c: status {done.returncode}, {said} {done.stderr}")


if __name__ == "__main__":
    run_tests(globals())
