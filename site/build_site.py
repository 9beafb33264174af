"""Assembles the static site: each page in English and in Japanese at an address of its own, with
their style and scripts, the scene's WebAssembly module, the pictures, and the downloads (the
release files found in the dist folder, listed with their sizes and sha256 and copied beside the
pages).

  python3 site/build_site.py --out DIR --scene DIR --dist DIR --version X.Y.Z [--url URL] [--zip FILE]
  python3 site/build_site.py --out DIR --dist DIR --check     # only: would DIR be taken?

The pages in this folder hold both languages: an element with a `lang` (and no `data-language`,
which marks the language switch) is text of that language only, and `data-ja-NAME` gives the
Japanese page's value of the attribute NAME. Each page is written as NAME.html (English, the bare
address) and NAME.ja.html. --url is the address the site is published at, for the links between
the languages and the card that other sites show of a page.

The builder writes only into a folder of its own: --out must be new, empty, or a site it built
before (it keeps the list of what it wrote there in .velmora-site); anything else, the checkout
itself and the dist folder are refused, and so is a list naming anything but plain files and folders
inside --out (an absolute name, "..", a link or a path through one), before anything is removed. The new site is assembled beside --out and put in its place
once it is whole. --zip also writes the site into one zip file, folder Velmora-<version>-web/,
with every entry dated SOURCE_DATE_EPOCH (or 1980-01-01) in name order: the same site gives the
same bytes.
"""

import argparse
import hashlib
import html
import html.parser
import os
import shutil
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

LANGUAGES = ["en", "ja"]  # the first is the bare address's
DEFAULT_URL = "https://www.velmora.example/"
PAGES = ["index.html", "scene.html"]  # written once per language
FILES = ["scene.js", "home.js", "site.css"]
PICTURES = {  # in the site : from the tree
    "images/scene.png": "docs/images/scene.png",
    "images/settings-dialog-en.png": "docs/images/settings-dialog-en.png",
    "images/settings-dialog-ja.png": "docs/images/settings-dialog-ja.png",
    "images/velmora.ico": "assets/settings_dialog/velmora.ico",
}
SCENE_MODULE = ["velmora_scene.js", "velmora_scene.wasm"]
MARKER = ".velmora-site"  # what the builder wrote in a site folder, one path a line
CHOOSER = "language.js"  # inlined into the bare address's pages
VOID_ELEMENTS = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                 "source", "track", "wbr"}


class Refused(Exception):
    """The folder given is not one the builder may write into."""


def page_name(page, language):
    stem, extension = os.path.splitext(page)
    return page if language == LANGUAGES[0] else f"{stem}.{language}{extension}"


# ---- one language of a page ----

class OneLanguage(html.parser.HTMLParser):
    """Copies a page of both languages, keeping one: drops the elements of the other language
    with all they hold, and takes the language's own attribute values."""

    def __init__(self, language):
        super().__init__(convert_charrefs=False)
        self.language = language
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
        return kept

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
        self.parts.append(self._tag(tag, attrs, False))

    def handle_startendtag(self, tag, attrs):
        if not self.skipping and not self._drops(tag, attrs):
            self.parts.append(self._tag(tag, attrs, True))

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


def one_language(page, language):
    parser = OneLanguage(language)
    parser.feed(page)
    parser.close()
    return "".join(parser.parts)


def language_chooser(page):
    """The script that sends a visitor who comes from elsewhere to the page of their language."""
    with open(os.path.join(HERE, CHOOSER), encoding="utf-8") as f:
        script = f.read().replace("@JA@", page_name(page, "ja"))
    return f"<script>\n{script}</script>"


def write_page(out, page, language, fill):
    with open(os.path.join(HERE, page), encoding="utf-8") as f:
        text = f.read()
    for placeholder, value in fill.items():
        text = text.replace(placeholder, value)
    text = one_language(text, language)
    chooser = language_chooser(page) if language == LANGUAGES[0] else ""
    text = text.replace("<!-- language chooser -->", chooser)
    text = text.replace("@SELF@", page_name(page, language))
    text = text.replace("@SCENE@", page_name("scene.html", language))
    for other in LANGUAGES:
        text = text.replace(f"@{other.upper()}@", page_name(page, other))
    name = page_name(page, language)
    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
        f.write(text)
    return name


# ---- the downloads ----

def release_files(version):
    """The release files of scripts/release.sh, in the order the page lists them, with what each
    is in both languages."""
    return [
        (f"Velmora-{version}-setup.exe", "Windows のインストーラー", "Windows installer"),
        (f"Velmora-{version}-win64.zip", "Windows 用 zip（フォルダー一つ）",
         "Windows zip (one folder)"),
        (f"velmora_{version}-1_amd64.deb", "Debian / Ubuntu のパッケージ",
         "Debian or Ubuntu package"),
    ]


def both(ja, en):
    """A text in both languages; each page keeps its own."""
    return f'<span lang="ja">{html.escape(ja)}</span><span lang="en">{html.escape(en)}</span>'


def shown_size(size):
    if size >= 1024 * 1024:
        return f"{size / (1024 * 1024):.1f} MB"
    if size >= 1024:
        return f"{size / 1024:.0f} KB"
    return f"{size} B"


COLUMNS = [("ファイル", "File"), ("内容", "What it is"), ("大きさ", "Size"), ("SHA-256", "SHA-256")]


def cell(column, content, extra=""):
    """A cell with its column's name, which shows only where the rows stack on a narrow screen."""
    label = f'<span class="cell-label" aria-hidden="true">{both(*COLUMNS[column])}</span>'
    return f"<td{extra}>{label}{content}</td>"


def downloads_html(dist, out, version):
    rows = []
    sums = []
    for name, ja, en in release_files(version):
        path = os.path.join(dist, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        digest = hashlib.sha256(data).hexdigest()
        os.makedirs(os.path.join(out, "downloads"), exist_ok=True)
        shutil.copyfile(path, os.path.join(out, "downloads", name))
        sums.append(f"{digest}  {name}\n")
        link = f'<a href="downloads/{html.escape(name)}" download>{html.escape(name)}</a>'
        rows.append('<tr>' + cell(0, link) + cell(1, both(ja, en)) +
                    cell(2, shown_size(len(data)), f' data-bytes="{len(data)}"') +
                    cell(3, f'<code class="sha256">{digest}</code>') + '</tr>')
    if not rows:
        return ('<p class="no-downloads" lang="ja">このサイトにはリリースのファイルがありません。'
                '<code>bash scripts/release.sh</code> で作ってから、サイトを作り直してください。</p>\n'
                '<p class="no-downloads" lang="en">This copy of the site holds no release files: '
                'make them with <code>bash scripts/release.sh</code>, then build the site again.</p>')
    with open(os.path.join(out, "downloads", "SHA256SUMS"), "w") as f:
        f.writelines(sums)
    head = "".join(f'<th scope="col">{both(ja, en)}</th>' for ja, en in COLUMNS)
    return ('<table class="downloads">\n<thead><tr>' + head + '</tr></thead>\n<tbody>\n' +
            "\n".join(rows) + '\n</tbody>\n</table>\n'
            '<p><a href="downloads/SHA256SUMS">SHA256SUMS</a></p>')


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


def assemble(work, scene, dist, version, url):
    os.makedirs(os.path.join(work, "images"))
    for name in FILES:
        shutil.copyfile(os.path.join(HERE, name), os.path.join(work, name))
    for name in SCENE_MODULE:
        shutil.copyfile(os.path.join(scene, name), os.path.join(work, name))
    for target, source in PICTURES.items():
        shutil.copyfile(os.path.join(ROOT, source), os.path.join(work, target))
    fill = {"@VERSION@": version, "@URL@": url,
            "<!-- downloads -->": downloads_html(dist, work, version)}
    for page in PAGES:
        for language in LANGUAGES:
            write_page(work, page, language, fill)
    with open(os.path.join(work, MARKER), "w", encoding="utf-8") as f:
        f.writelines(f"{name}\n" for name in sorted(entries(work)))


def build(out, scene, dist, version, url):
    check_out(out, dist)
    out = os.path.realpath(out)
    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix=f".{os.path.basename(out)}.building-", dir=parent)
    try:
        os.rmdir(work)  # assembled as a new folder of the same name
        assemble(work, scene, dist, version, url)
        check_out(out, dist)  # once more: nothing may have come in meanwhile
        if os.path.lexists(out):
            remove_site(out)
        os.rename(work, out)
    finally:
        if os.path.isdir(work):
            remove_site(work) if written_before(work) else shutil.rmtree(work)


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--scene", help="folder of velmora_scene.js and .wasm")
    parser.add_argument("--dist", required=True, help="folder of the release files")
    parser.add_argument("--version")
    parser.add_argument("--url", default=DEFAULT_URL, help="the address the site is published at")
    parser.add_argument("--zip", help="also write the site into this zip file")
    parser.add_argument("--check", action="store_true", help="only check that --out may be used")
    args = parser.parse_args()
    try:
        if args.check:
            check_out(args.out, args.dist)
            return
        if not args.scene or not args.version:
            parser.error("--scene and --version are needed to build")
        url = args.url if args.url.endswith("/") else args.url + "/"
        build(args.out, args.scene, args.dist, args.version, url)
    except Refused as e:
        print(f"build_site.py: {e}", file=sys.stderr)
        sys.exit(1)
    if args.zip:
        write_zip(args.out, args.zip, args.version)


if __name__ == "__main__":
    main()
