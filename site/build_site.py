"""Assembles the static site: the two pages with their style and scripts, the scene's WebAssembly
module, the pictures, and the downloads (the release files found in the dist folder, listed with
their sizes and sha256 and copied beside the pages).

  python3 site/build_site.py --out DIR --scene DIR --dist DIR --version X.Y.Z [--zip FILE]

--zip also writes the site into one zip file, folder Velmora-<version>-web/, with every entry
dated SOURCE_DATE_EPOCH (or 1980-01-01) in name order: the same site gives the same bytes.
"""

import argparse
import hashlib
import html
import os
import shutil
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

PAGES = ["index.html", "scene.html", "scene.js", "home.js", "site.css"]
PICTURES = {  # in the site : from the tree
    "images/scene.png": "docs/images/scene.png",
    "images/settings-dialog.png": "docs/images/settings-dialog.png",
    "images/velmora.ico": "assets/settings_dialog/velmora.ico",
}
SCENE_MODULE = ["velmora_scene.js", "velmora_scene.wasm"]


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
    """A text in both languages; the page shows the one chosen."""
    return f'<span lang="ja">{html.escape(ja)}</span><span lang="en">{html.escape(en)}</span>'


def shown_size(size):
    if size >= 1024 * 1024:
        return f"{size / (1024 * 1024):.1f} MB"
    if size >= 1024:
        return f"{size / 1024:.0f} KB"
    return f"{size} B"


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
        rows.append(f'<tr><td>{link}</td><td>{both(ja, en)}</td>'
                    f'<td data-bytes="{len(data)}">{shown_size(len(data))}</td>'
                    f'<td><code class="sha256">{digest}</code></td></tr>')
    if not rows:
        return ('<p class="no-downloads" lang="ja">このサイトにはリリースのファイルがありません。'
                '<code>bash scripts/release.sh</code> で作ってから、サイトを作り直してください。</p>\n'
                '<p class="no-downloads" lang="en">This copy of the site holds no release files: '
                'make them with <code>bash scripts/release.sh</code>, then build the site again.</p>')
    with open(os.path.join(out, "downloads", "SHA256SUMS"), "w") as f:
        f.writelines(sums)
    head = "".join(f'<th scope="col">{text}</th>' for text in (
        both("ファイル", "File"), both("内容", "What it is"), both("大きさ", "Size"), "SHA-256"))
    return ('<table class="downloads">\n<thead><tr>' + head + '</tr></thead>\n<tbody>\n' +
            "\n".join(rows) + '\n</tbody>\n</table>\n'
            '<p><a href="downloads/SHA256SUMS">SHA256SUMS</a></p>')


def build(out, scene, dist, version):
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "images"))
    for name in PAGES:
        shutil.copyfile(os.path.join(HERE, name), os.path.join(out, name))
    for name in SCENE_MODULE:
        shutil.copyfile(os.path.join(scene, name), os.path.join(out, name))
    for target, source in PICTURES.items():
        shutil.copyfile(os.path.join(ROOT, source), os.path.join(out, target))
    index = os.path.join(out, "index.html")
    with open(index, encoding="utf-8") as f:
        page = f.read()
    page = page.replace("@VERSION@", version)
    page = page.replace("<!-- downloads -->", downloads_html(dist, out, version))
    with open(index, "w", encoding="utf-8") as f:
        f.write(page)


def write_zip(site, path, version):
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot date before 1980
    top = f"Velmora-{version}-web"
    files = sorted(os.path.relpath(os.path.join(folder, name), site)
                   for folder, _, names in os.walk(site) for name in names)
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
    parser.add_argument("--scene", required=True, help="folder of velmora_scene.js and .wasm")
    parser.add_argument("--dist", required=True, help="folder of the release files")
    parser.add_argument("--version", required=True)
    parser.add_argument("--zip", help="also write the site into this zip file")
    args = parser.parse_args()
    build(args.out, args.scene, args.dist, args.version)
    if args.zip:
        write_zip(args.out, args.zip, args.version)


if __name__ == "__main__":
    main()
