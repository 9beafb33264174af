"""Assembles the static site: each page in English and in Japanese at an address of its own, with
their style inlined, the scripts, the scene's WebAssembly module and the pictures in a folder named
by their contents (static/<fingerprint>/, which a web host may let browsers keep for a year), the
downloads (the release files found in the dist folder, listed with their sizes and sha256 and
copied beside the pages), the service worker that keeps the scene page for use offline, the web
app manifests and the favicon.

  python3 site/build_site.py --out DIR --scene DIR --dist DIR --version X.Y.Z [--url URL]
                             [--date YYYY-MM-DD] [--zip FILE]
  python3 site/build_site.py --out DIR --dist DIR --check     # only: would DIR be taken?
  python3 site/build_site.py --warn-placeholder [--url URL]   # one line if URL is a placeholder

The pages in this folder hold both languages: an element with a `lang` (and no `data-language`,
which marks the language switch) is text of that language only, and `data-ja-NAME` gives the
Japanese page's value of the attribute NAME. Each page is written as NAME.html (English, the bare
address) and NAME.ja.html. A stylesheet link to a file of this folder becomes the style itself in
the page, and an address of a file of the fingerprinted folder is rewritten to lead into it; the
scripts there load each other by addresses relative to their own. --url is the address the site
is published at (default: VELMORA_HOME_PAGE_URL, the address the settings dialog's banner opens),
for the links between the languages and the card that other sites show of a page: the only
absolute addresses the site holds. --date is the release's date (default: SOURCE_DATE_EPOCH's
day, else today). What changed in the version comes from changes.txt beside this file.

The builder writes only into a folder of its own: --out must be new, empty, or a site it built
before (it keeps the list of what it wrote there in .velmora-site); anything else, the checkout
itself and the dist folder are refused, and so is a list naming anything but plain files and folders
inside --out (an absolute name, "..", a link or a path through one), before anything is removed.
The new site is assembled beside --out and put in its place once it is whole. --zip also writes
the site into one zip file, folder Velmora-<version>-web/, with every entry dated SOURCE_DATE_EPOCH
(or 1980-01-01) in name order: the same site gives the same bytes.
"""

import argparse
import hashlib
import html
import html.parser
import io
import json
import os
import re
import shutil
import sys
import tempfile
import time
import urllib.parse
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

LANGUAGES = ["en", "ja"]  # the first is the bare address's
PAGES = ["index.html", "scene.html"]  # written once per language
SCENE_PAGE = "scene.html"
CHOOSER = "language.js"  # inlined into the bare address's pages
WORKER_SOURCE = "offline_worker.js"  # written as sw.js at the top, for the scene page offline
STYLES = {"site.css", "fonts.css"}  # inlined into the pages that link them
PICTURES = {  # in the fingerprinted folder : from the tree
    "images/scene.png": "docs/images/scene.png",
    "images/settings-dialog-en.png": "docs/images/settings-dialog-en.png",
    "images/settings-dialog-ja.png": "docs/images/settings-dialog-ja.png",
}
CARD_PICTURE = "images/scene.png"  # also at a lasting address, for the cards of other sites
STILL = "images/scene.png"  # the scene page's picture where it cannot draw: kept offline too
ICON_SIZES = [192, 512]  # the manifest's icons, squares of the still
FAVICON = "assets/settings_dialog/velmora.ico"
SCENE_MODULE = ["velmora_scene.js", "velmora_scene.wasm"]
STATIC = "static"  # the folder of folders named by their contents
MARKER = ".velmora-site"  # what the builder wrote in a site folder, one path a line
CHANGES = "changes.txt"
# Names kept for examples (RFC 2606, RFC 6761): a home page there is a placeholder.
PLACEHOLDER_DOMAINS = ["example", "test", "invalid", "localhost", "example.com", "example.net",
                       "example.org"]
VOID_ELEMENTS = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                 "source", "track", "wbr"}
ADDRESS_ATTRIBUTES = {"src", "href", "srcset"}


def cmake_setting(path, name):
    """The value that `set(NAME "value" ...)` gives in a CMake file of the checkout."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        found = re.search(rf'^set\({name} "([^"]*)"', f.read(), re.MULTILINE)
    return found.group(1)


def default_home_page():
    """VELMORA_HOME_PAGE_URL from the environment, else the build's default."""
    return os.environ.get("VELMORA_HOME_PAGE_URL") or \
        cmake_setting("host/settings_dialog/CMakeLists.txt", "VELMORA_HOME_PAGE_URL")


def placeholder_warning(url):
    """The one line that says the site's address is a placeholder, or None."""
    host = (urllib.parse.urlsplit(url).hostname or "").lower()
    if not any(host == d or host.endswith("." + d) for d in PLACEHOLDER_DOMAINS):
        return None
    return (f"the home page address {url} is a placeholder: set VELMORA_HOME_PAGE_URL to the"
            " address the site is published at")


class Refused(Exception):
    """The folder given is not one the builder may write into."""


def page_name(page, language):
    stem, extension = os.path.splitext(page)
    return page if language == LANGUAGES[0] else f"{stem}.{language}{extension}"


# ---- one language of a page ----

class OneLanguage(html.parser.HTMLParser):
    """Copies a page of both languages, keeping one: drops the elements of the other language
    with all they hold, and takes the language's own attribute values. Addresses found in
    `addresses` become the address given there, and a stylesheet link to one of STYLES becomes
    the style itself."""

    def __init__(self, language, addresses):
        super().__init__(convert_charrefs=False)
        self.language = language
        self.addresses = addresses
        self.parts = []
        self.skipping = 0  # depth inside a dropped element

    def _attributes(self, attrs):
        values = dict(attrs)
        own = {name[len("data-ja-"):]: value for name, value in attrs
               if name.startswith("data-ja-")}
        if self.language == "ja":
            values.update(own)
        kept = [(name, values[name]) for name, _ in attrs if not name.startswith("data-ja-")]
        kept += [(name, value) for name, value in own.items()
                 if self.language == "ja" and name not in dict(attrs)]
        if values.get("data-language") == self.language:
            kept.append(("aria-current", "page"))
        return [(name, self._address(value) if name in ADDRESS_ATTRIBUTES else value)
                for name, value in kept]

    def _address(self, value):
        return ", ".join(" ".join([self.addresses.get(word, word)] + rest)
                         for word, *rest in (item.split() for item in value.split(",")))

    def _style(self, tag, attrs):
        """The style a stylesheet link of this folder stands for, or None."""
        values = dict(attrs)
        if tag != "link" or values.get("rel") != "stylesheet" or values.get("href") not in STYLES:
            return None
        with open(os.path.join(HERE, values["href"]), encoding="utf-8") as f:
            return f"<style>\n{f.read()}</style>"

    def _drops(self, tag, attrs):
        values = dict(attrs)
        return (tag != "html" and "lang" in values and "data-language" not in values
                and values["lang"] != self.language)

    def _tag(self, tag, attrs, closed):
        if tag == "html":  # the page's own language
            attrs = [("lang", self.language)] + [(n, v) for n, v in attrs if n != "lang"]
        text = "".join(f' {name}' if value is None else f' {name}="{html.escape(value)}"'
                       for name, value in self._attributes(attrs))
        return f"<{tag}{text}{' /' if closed else ''}>"

    def handle_starttag(self, tag, attrs):
        void = tag in VOID_ELEMENTS
        if self.skipping:
            self.skipping += 0 if void else 1
            return
        if self._drops(tag, attrs):
            self.skipping = 0 if void else 1
            return
        self.parts.append(self._style(tag, attrs) or self._tag(tag, attrs, False))

    def handle_startendtag(self, tag, attrs):
        if not self.skipping and not self._drops(tag, attrs):
            self.parts.append(self._style(tag, attrs) or self._tag(tag, attrs, True))

    def handle_endtag(self, tag):
        if self.skipping:
            self.skipping -= 1
            return
        self.parts.append(f"</{tag}>")

    def _text(self, text):
        if not self.skipping:
            self.parts.append(text)

    handle_data = _text

    def handle_entityref(self, name):
        self._text(f"&{name};")

    def handle_charref(self, name):
        self._text(f"&#{name};")

    def handle_comment(self, data):
        self._text(f"<!--{data}-->")

    def handle_decl(self, decl):
        self._text(f"<!{decl}>")


def one_language(page, language, addresses=None):
    parser = OneLanguage(language, addresses or {})
    parser.feed(page)
    parser.close()
    return "".join(parser.parts)


def language_chooser(page):
    """The script that sends a visitor who comes from elsewhere to the page of their language."""
    with open(os.path.join(HERE, CHOOSER), encoding="utf-8") as f:
        script = f.read().replace("@JA@", page_name(page, "ja"))
    return f"<script>\n{script}</script>"


def write_page(out, page, language, fill, addresses):
    with open(os.path.join(HERE, page), encoding="utf-8") as f:
        text = f.read()
    for placeholder, value in fill.items():
        text = text.replace(placeholder, value)
    text = one_language(text, language, addresses)
    chooser = language_chooser(page) if language == LANGUAGES[0] else ""
    text = text.replace("<!-- language chooser -->", chooser)
    text = text.replace("@SELF@", page_name(page, language))
    text = text.replace("@SCENE@", page_name(SCENE_PAGE, language))
    for other in LANGUAGES:
        text = text.replace(f"@{other.upper()}@", page_name(page, other))
    name = page_name(page, language)
    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
        f.write(text)
    return name


# ---- the downloads ----

def release_files(version):
    """The release files of scripts/release.sh, in the order the page lists them: name, the system
    whose first-screen button offers it (or None), and what it is in both languages."""
    return [
        (f"Velmora-{version}-setup.exe", "windows", "Windows のインストーラー", "Windows installer"),
        (f"Velmora-{version}-win64.zip", None, "Windows 用 zip（フォルダー一つ）",
         "Windows zip (one folder)"),
        (f"velmora_{version}-1_amd64.deb", "linux", "Debian / Ubuntu のパッケージ",
         "Debian or Ubuntu package"),
    ]


SYSTEM_NAMES = {"windows": "Windows", "linux": "Linux"}


def both(ja, en):
    """A text in both languages; each page keeps its own."""
    return f'<span lang="ja">{html.escape(ja)}</span><span lang="en">{html.escape(en)}</span>'


def shown_size(size):
    """A size as people read it, in binary units written as such."""
    if size >= 1024 * 1024:
        return f"{size / (1024 * 1024):.1f} MiB"
    if size >= 10 * 1024:
        return f"{size / 1024:.0f} KiB"
    if size >= 1024:
        return f"{size / 1024:.1f} KiB"
    return f"{size} bytes"


COLUMNS = [("ファイル", "File"), ("内容", "What it is"), ("大きさ", "Size"), ("SHA-256", "SHA-256")]


def cell(column, content, extra=""):
    """A cell with its column's name, which shows only where the rows stack on a narrow screen."""
    label = f'<span class="cell-label" aria-hidden="true">{both(*COLUMNS[column])}</span>'
    return f"<td{extra}>{label}{content}</td>"


def copy_downloads(dist, out, version):
    """Copies the release files of this version found in dist into out/downloads with their
    SHA256SUMS; returns [(name, system, what in Japanese, in English, size, sha256)]."""
    offered = []
    for name, system, ja, en in release_files(version):
        path = os.path.join(dist, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        os.makedirs(os.path.join(out, "downloads"), exist_ok=True)
        shutil.copyfile(path, os.path.join(out, "downloads", name))
        offered.append((name, system, ja, en, len(data), hashlib.sha256(data).hexdigest()))
    if offered:
        with open(os.path.join(out, "downloads", "SHA256SUMS"), "w") as f:
            f.writelines(f"{digest}  {name}\n" for name, *_, digest in offered)
    return offered


# The link to the release files' sums, in the downloads and in how to check a download; a site
# without release files has no SHA256SUMS, so there it is only named.
SUMS_LINK = '<a href="downloads/SHA256SUMS">SHA256SUMS</a>'
SUMS_NAMED = '<code>SHA256SUMS</code>'


def downloads_html(offered):
    if not offered:
        return ('<p class="no-downloads" lang="ja">このサイトにはリリースのファイルがありません。'
                '<code>bash scripts/release.sh</code> で作ってから、サイトを作り直してください。</p>\n'
                '<p class="no-downloads" lang="en">This copy of the site holds no release files: '
                'make them with <code>bash scripts/release.sh</code>, then build the site again.</p>')
    rows = []
    for name, _, ja, en, size, digest in offered:
        link = f'<a href="downloads/{html.escape(name)}" download>{html.escape(name)}</a>'
        rows.append('<tr>' + cell(0, link) + cell(1, both(ja, en)) +
                    cell(2, shown_size(size), f' class="size" data-bytes="{size}"') +
                    cell(3, f'<code class="sha256">{digest}</code>') + '</tr>')
    head = "".join(f'<th scope="col">{both(ja, en)}</th>' for ja, en in COLUMNS)
    return ('<table class="downloads">\n<thead><tr>' + head + '</tr></thead>\n<tbody>\n' +
            "\n".join(rows) + '\n</tbody>\n</table>\n'
            f'<p>{SUMS_LINK}</p>')


def first_screen_html(offered, version):
    """The first screen's download buttons: one for each system whose file is offered (the page
    shows the visitor's), and the scene page for any other system, then the list of downloads."""
    buttons = []
    for name, system, ja, en, size, _ in offered:
        if not system:
            continue
        shown = SYSTEM_NAMES[system]
        buttons.append(
            f'<a class="get-button for-{system}" href="downloads/{html.escape(name)}" download '
            f'data-file="{html.escape(name)}">'
            f'<span class="get-what">{both(f"{shown} 用をダウンロード", f"Download for {shown}")}</span>'
            f'<span class="get-detail">{both(f"{ja}、バージョン {version}、{shown_size(size)}", f"{en}, version {version}, {shown_size(size)}")}</span></a>')
    buttons.append(
        '<a class="get-button for-other to-scene" href="@SCENE@">'
        f'<span class="get-what">{both("動く場面を見る", "Watch the scene live")}</span>'
        f'<span class="get-detail">{both("このブラウザーで、ウィンドウいっぱいに", "in this browser, filling the window")}</span></a>')
    more = both(f"すべてのダウンロード（バージョン {version}）", f"All downloads (version {version})")
    return "\n".join(buttons) + f'\n<a class="get-more" href="#downloads">{more}</a>'


def what_changed(version):
    """What changed in the version, {language: text}, from changes.txt."""
    found, current = {}, None
    with open(os.path.join(HERE, CHANGES), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            language, colon, text = line.partition(": ")
            if colon and language in LANGUAGES:
                if current == version:
                    found[language] = text
            else:
                current = line
    missing = [language for language in LANGUAGES if language not in found]
    if missing:
        raise Refused(f"site/{CHANGES} says nothing of version {version} in "
                      f"{', '.join(missing)}: add what changed in it")
    return found


# ---- the pictures, the scripts and the module, in a folder named by their contents ----

def read(path):
    with open(path, "rb") as f:
        return f.read()


def webp_name(name):
    return os.path.splitext(name)[0] + ".webp"


def as_webp(data):
    """The picture in WebP, without loss (the pictures are screenshots and stars)."""
    from PIL import Image  # only when building: --check runs before the packages are there
    out = io.BytesIO()
    with Image.open(io.BytesIO(data)) as picture:
        picture.save(out, "WEBP", lossless=True, quality=100, method=6)
    return out.getvalue()


def icon(still, size):
    """A square of the still's middle, where the spheres are, at size x size."""
    from PIL import Image
    out = io.BytesIO()
    with Image.open(io.BytesIO(still)) as picture:
        side = min(picture.size)
        left, top = (picture.width - side) // 2, (picture.height - side) // 2
        square = picture.convert("RGB").crop((left, top, left + side, top + side))
        square.resize((size, size), Image.Resampling.LANCZOS).save(out, "PNG", optimize=True)
    return out.getvalue()


def static_files(scene):
    """{name in the fingerprinted folder: bytes}: the scripts of this folder, the scene's module,
    the pictures with their WebP forms, and the manifest's icons."""
    files = {}
    for name in sorted(os.listdir(HERE)):
        if name.endswith((".js", ".mjs")) and name not in (CHOOSER, WORKER_SOURCE):
            files[name] = read(os.path.join(HERE, name))
    for name in SCENE_MODULE:
        files[name] = read(os.path.join(scene, name))
    for target, source in PICTURES.items():
        files[target] = read(os.path.join(ROOT, source))
        files[webp_name(target)] = as_webp(files[target])
    for size in ICON_SIZES:
        files[f"images/icon-{size}.png"] = icon(files[STILL], size)
    return files


def fingerprint(files):
    digest = hashlib.sha256()
    for name, data in sorted(files.items()):
        digest.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
    return digest.hexdigest()[:12]


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


# ---- offline and installed: the manifests and the service worker ----

MANIFEST_TEXTS = {
    "en": ("Velmora — the scene", "Velmora's scene alone, filling the screen: 1000 coloured stars "
           "around five translucent spheres in drifting coloured light."),
    "ja": ("Velmora — 場面", "Velmora の場面だけを画面いっぱいに：漂う色の光に照らされた半透明の"
           "五つの球と 1000 個の色とりどりの星。"),
}


def manifest(language, folder):
    """The web app manifest of a language: the scene page, full screen, with the icons. Its
    addresses are relative, so that an installed copy is the one of the site it came from."""
    name, description = MANIFEST_TEXTS[language]
    return json.dumps({
        "id": SCENE_PAGE, "start_url": page_name(SCENE_PAGE, language), "scope": "./",
        "name": name, "short_name": "Velmora", "description": description, "lang": language,
        "display": "fullscreen", "background_color": "#000000", "theme_color": "#0b0e1a",
        "icons": [{"src": f"{folder}/images/icon-{size}.png", "sizes": f"{size}x{size}",
                   "type": "image/png", "purpose": "any"} for size in ICON_SIZES],
    }, ensure_ascii=False, indent=1) + "\n"


def service_worker(out, folder, files):
    """sw.js: the scene pages and what they load, kept under a name of this build's, so that a
    new build's worker replaces them."""
    kept = [page_name(SCENE_PAGE, language) for language in LANGUAGES]
    kept += [f"{folder}/{name}" for name in sorted(files)
             if name.endswith((".js", ".mjs", ".wasm")) or name in (STILL, webp_name(STILL))]
    digest = hashlib.sha256(folder.encode())
    for page in kept[:len(LANGUAGES)]:
        digest.update(read(os.path.join(out, page)))
    with open(os.path.join(HERE, WORKER_SOURCE), encoding="utf-8") as f:
        text = f.read()
    return (text.replace('"@CACHE@"', json.dumps("velmora-" + digest.hexdigest()[:12]))
            .replace('["@KEPT@"]', json.dumps(kept)))


# ---- the folder it writes ----

def entries(folder):
    """Every file, folder and link under folder, as paths relative to it."""
    found = set()
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


def written_before(out):
    """What the builder wrote in out, from its marker; None when out has no marker. Raises Refused
    for a listed name that could lead a removal out of the folder."""
    try:
        with open(os.path.join(out, MARKER), encoding="utf-8") as f:
            names = set(f.read().splitlines())
    except FileNotFoundError:
        return None
    for name in sorted(names):
        reason = stray_reason(out, name)
        if reason:
            raise Refused(f"--out {out}: its {MARKER} lists {name!r}, {reason}; nothing was"
                          " deleted")
    return names | {MARKER}


def stray_reason(out, name):
    """Why a name listed in out's marker is not one the builder can have written there, or None.
    The builder writes plain files and folders by relative paths that stay in out."""
    if not name or os.path.isabs(name):
        return "which is not a path inside it"
    parts = name.split(os.sep)
    if ".." in parts or "." in parts or "" in parts:
        return "which is not a plain path inside it"
    path = os.path.join(out, name)
    if not inside(os.path.realpath(path), os.path.realpath(out)):
        return "which leads outside it"
    if os.path.islink(path):
        return "which is a link"
    return None


def inside(path, folder):
    return path == folder or path.startswith(folder.rstrip(os.sep) + os.sep)


def check_out(out, dist):
    """Raises Refused unless out is new, empty, or holds only what the builder wrote there."""
    out, dist, root = (os.path.realpath(p) for p in (out, dist, ROOT))
    if inside(root, out):
        raise Refused(f"--out {out} holds this checkout; give a folder of the site's own")
    if inside(out, dist) or inside(dist, out):
        raise Refused(f"--out {out} and --dist {dist} overlap; give the site a folder of its own")
    if not os.path.lexists(out):
        return
    if not os.path.isdir(out) or os.path.islink(out):
        raise Refused(f"--out {out} is not a folder")
    present = entries(out)
    ours = written_before(out) or set()
    strangers = sorted(present - ours)
    if strangers:
        more = f" and {len(strangers) - 1} more" if len(strangers) > 1 else ""
        raise Refused(f"--out {out} holds files this builder did not write ({strangers[0]}{more});"
                      " give a new or empty folder")


def remove_site(out):
    """Removes a site the builder wrote (check_out has found nothing else in it)."""
    ours = written_before(out) or set()
    for name in sorted(ours, key=lambda p: p.count(os.sep), reverse=True):
        path = os.path.join(out, name)
        if os.path.isdir(path) and not os.path.islink(path):
            os.rmdir(path)
        elif os.path.lexists(path):
            os.remove(path)
    os.rmdir(out)


def assemble(work, scene, dist, version, url, date, maker):
    """Writes the whole site into work; returns the release files it offers."""
    files = static_files(scene)
    folder = f"{STATIC}/{fingerprint(files)}"
    for name, data in files.items():
        write_file(os.path.join(work, folder, name), data)
    write_file(os.path.join(work, CARD_PICTURE), files[CARD_PICTURE])
    write_file(os.path.join(work, "favicon.ico"), read(os.path.join(ROOT, FAVICON)))
    offered = copy_downloads(dist, work, version)
    changed = what_changed(version)
    fill = {"@VERSION@": version, "@URL@": url, "@DATE@": date, "@MAKER@": html.escape(maker),
            "@CHANGES@": both(changed["ja"], changed["en"]),
            "@OFFERED@": json.dumps([system for _, system, *_ in offered if system]),
            "<!-- first screen -->": first_screen_html(offered, version),
            "<!-- downloads -->": downloads_html(offered)}
    if not offered:
        fill[SUMS_LINK] = SUMS_NAMED
    addresses = {name: f"{folder}/{name}" for name in files}
    for page in PAGES:
        for language in LANGUAGES:
            write_page(work, page, language, fill, addresses)
    for language in LANGUAGES:
        write_file(os.path.join(work, page_name("manifest.webmanifest", language)),
                   manifest(language, folder))
    write_file(os.path.join(work, "sw.js"), service_worker(work, folder, files))
    with open(os.path.join(work, MARKER), "w", encoding="utf-8") as f:
        f.writelines(f"{name}\n" for name in sorted(entries(work)))
    return offered


def build(out, scene, dist, version, url, date, maker):
    check_out(out, dist)
    out = os.path.realpath(out)
    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix=f".{os.path.basename(out)}.building-", dir=parent)
    try:
        os.rmdir(work)  # assembled as a new folder of the same name
        offered = assemble(work, scene, dist, version, url, date, maker)
        check_out(out, dist)  # once more: nothing may have come in meanwhile
        if os.path.lexists(out):
            remove_site(out)
        os.rename(work, out)
    finally:
        if os.path.isdir(work):
            remove_site(work) if written_before(work) else shutil.rmtree(work)
    return offered


def write_zip(site, path, version):
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot date before 1980
    top = f"Velmora-{version}-web"
    files = sorted(os.path.relpath(os.path.join(folder, name), site)
                   for folder, _, names in os.walk(site) for name in names if name != MARKER)
    with zipfile.ZipFile(path, "w") as archive:
        for name in files:
            entry = zipfile.ZipInfo(f"{top}/{name}", date_time=stamp)
            entry.external_attr = 0o644 << 16
            entry.create_system = 3  # Unix, so that the mode reads the same everywhere
            with open(os.path.join(site, name), "rb") as f:
                archive.writestr(entry, f.read(), compress_type=zipfile.ZIP_DEFLATED,
                                 compresslevel=9)


def release_date():
    """The day of SOURCE_DATE_EPOCH (the release's one time), else today, as YYYY-MM-DD."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    return time.strftime("%Y-%m-%d", time.gmtime(int(epoch) if epoch else None))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out")
    parser.add_argument("--scene", help="folder of velmora_scene.js and .wasm")
    parser.add_argument("--dist", help="folder of the release files")
    parser.add_argument("--version")
    parser.add_argument("--url", help="the address the site is published at "
                        "(default: VELMORA_HOME_PAGE_URL)")
    parser.add_argument("--date", help="the release's date, YYYY-MM-DD")
    parser.add_argument("--zip", help="also write the site into this zip file")
    parser.add_argument("--check", action="store_true", help="only check that --out may be used")
    parser.add_argument("--warn-placeholder", action="store_true",
                        help="only say, in one line, whether the address is a placeholder")
    args = parser.parse_args()
    url = args.url or default_home_page()
    url = url if url.endswith("/") else url + "/"
    if args.warn_placeholder:
        warning = placeholder_warning(url)
        if warning:
            print(f"Warning: {warning}.", file=sys.stderr)
        return
    if not args.out or not args.dist:
        parser.error("--out and --dist are needed")
    try:
        if args.check:
            check_out(args.out, args.dist)
            return
        if not args.scene or not args.version:
            parser.error("--scene and --version are needed to build")
        maker = cmake_setting("cmake/Velmora.cmake", "VELMORA_COMPANY_NAME")
        offered = build(args.out, args.scene, args.dist, args.version, url,
                        args.date or release_date(), maker)
    except Refused as e:
        print(f"build_site.py: {e}", file=sys.stderr)
        sys.exit(1)
    if args.zip:
        write_zip(args.out, args.zip, args.version)
    warning = placeholder_warning(url)
    print(f"Built the site of Velmora {args.version} in {args.out}, for {url}, offering "
          f"{len(offered)} release file{'s' if len(offered) != 1 else ''}"
          f"{f'; {warning}' if warning else ''}")


if __name__ == "__main__":
    main()
