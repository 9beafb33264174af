#!/usr/bin/env bash
# Builds the web site (the scene as a web page and the home page) into build/web/site/ and serves
# it at http://127.0.0.1:8080/ until Ctrl-C. Installs what is missing from Debian's packages first.
#
#   bash scripts/web.sh                 # build and serve
#   bash scripts/web.sh --build         # build only
#   options: --out DIR (the site's folder: new, empty, or a site built here before),
#            --dist DIR (the release files it offers; dist/), --zip FILE (also the site as one zip),
#            --url URL (the address it is published at; $VELMORA_HOME_PAGE_URL, else the build's
#            default), --port N (8080), --no-deps (no package check)
# The release's date on the page is SOURCE_DATE_EPOCH's day, else the last commit's, as
# scripts/release.sh dates every file.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
serve=1 deps=1 port=8080 zip=() url=()
out="$root/build/web/site"
dist="$root/dist"
while (($#)); do
  case "$1" in
    --build) serve=0 ;;
    --no-deps) deps=0 ;;
    --out) out=$(realpath -m "$2"); shift ;;
    --dist) dist=$(realpath -m "$2"); shift ;;
    --port) port=$2; shift ;;
    --url) url=(--url "$2"); shift ;;
    --zip) zip=(--zip "$(realpath -m "$2")"); shift ;;
    *) echo "usage: bash scripts/web.sh [--build] [--out DIR] [--dist DIR] [--zip FILE] [--url URL] [--port N] [--no-deps]" >&2
       exit 2 ;;
  esac
  shift
done

# Before any work: the port free, and the site's folder one the builder may write into.
((serve)) && { /usr/bin/python3 site/serve.py --port "$port" --check || exit 1; }
/usr/bin/python3 site/build_site.py --check --out "$out" --dist "$dist" || exit 1
((deps)) && bash scripts/install-deps.sh

version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
objects=$(mktemp -d "${TMPDIR:-/tmp}/velmora-scene.XXXXXX")  # the scene's module, for this build
trap 'rm -rf "$objects"' EXIT

# Debian's emcc finds its JavaScript helpers (acorn, ...) through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
scene_sources=(renderer/oscillators.cpp renderer/geometry.cpp renderer/scene.cpp
               renderer/frame_clock.cpp)
shell_sources=(renderer/shell/frame_driver.cpp renderer/web/gl_layer.cpp
               renderer/web/gl_entry_points.cpp renderer/web/webgl_frame.cpp
               renderer/web/web_shell.cpp renderer/web/web_main.cpp)
emcc -O2 -std=c++17 -Wall -Wextra -Werror -I. "${scene_sources[@]}" "${shell_sources[@]}" \
  -o "$objects/velmora_scene.js" \
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web,worker -sFILESYSTEM=0 \
  -sMODULARIZE=1 -sEXPORT_NAME=VelmoraScene \
  -sEXPORTED_FUNCTIONS=_velmora_start,_velmora_resize,_velmora_frame,_velmora_fixed_frames,_velmora_redraw,_velmora_hold_clock,_velmora_restore,_velmora_built

/usr/bin/python3 site/build_site.py --out "$out" --scene "$objects" --dist "$dist" --version "$version" \
  "${url[@]}" "${zip[@]}"

rm -rf "$objects"
trap - EXIT
((serve)) || exit 0
echo "Serving it at http://127.0.0.1:$port/ (the scene alone: http://127.0.0.1:$port/scene.html); Ctrl-C ends"
exec /usr/bin/python3 site/serve.py --port "$port" --directory "$out"
