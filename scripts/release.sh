#!/usr/bin/env bash
# Builds the release: the two Windows programs (optimised, stripped, no test programs) in a build
# folder of their own, build/release, and from them dist/Velmora-<version>-win64.zip and
# dist/Velmora-<version>-setup.exe; and the native velmora (optimised, no tests) in
# build/release-linux, and from it dist/velmora_<version>-1_amd64.deb (packaging/linux/make_deb.sh,
# stripped); then the web site that offers these three, as dist/Velmora-<version>-web.zip (built in
# build/release-web). Prints each file's size and sha256, and lintian's verdict on the package.
# Then it shows that the same sources give the same bytes: a copy of the sources at another path is
# built from scratch and every file must come out with the same sha256.
#
#   bash scripts/release.sh            # release and check
#   bash scripts/release.sh --no-check # release only
#   VELMORA_HOME_PAGE_URL=https://... bash scripts/release.sh   # the banner opens that address, and
#                                                               # it is the package's Homepage
#   VELMORA_MAINTAINER="Name <address>" ...                     # the package's maintainer
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check=1
[ "${1:-}" = "--no-check" ] && check=0

# A release built for the placeholder home page says so in one line (the build goes on).
/usr/bin/python3 site/build_site.py --warn-placeholder \
  ${VELMORA_HOME_PAGE_URL:+--url "$VELMORA_HOME_PAGE_URL"}

bash scripts/install-deps.sh

# Every file of the release carries one time: the last commit's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH
jobs=$(nproc)
((jobs > 8)) && jobs=8
budget=1000000  # bytes, both programs together

# build_release <source folder>: a clean build in <source folder>/build/release.
build_release() {
  local src=$1 out=$1/build/release
  rm -rf "$out"
  mkdir -p "$out"
  cmake -S "$src" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
    ${VELMORA_HOME_PAGE_URL:+"-DVELMORA_HOME_PAGE_URL=$VELMORA_HOME_PAGE_URL"} >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; exit 1; }
  cmake --build "$out" -j"$jobs" >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
}

# build_release_linux <source folder>: a clean native build of velmora and its Debian package in
# <source folder>/build/release-linux.
build_release_linux() {
  local src=$1 out=$1/build/release-linux
  rm -rf "$out"
  mkdir -p "$out"
  cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
    ${VELMORA_HOME_PAGE_URL:+"-DVELMORA_HOME_PAGE_URL=$VELMORA_HOME_PAGE_URL"} \
    ${VELMORA_MAINTAINER:+"-DVELMORA_MAINTAINER=$VELMORA_MAINTAINER"} \
    >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
  cmake --build "$out" -j"$jobs" --target velmora_deb >"$out/build.log" 2>&1 ||
    { cat "$out/build.log"; exit 1; }
}

# release_files <source folder>: the six files of a release, one a line, programs first.
release_files() {
  local win=$1/build/release linux=$1/build/release-linux version arch
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt")
  arch=$(dpkg --print-architecture)
  printf '%s\n' "$win/bin/Velmora.scr" "$win/bin/Velmora.dll" \
    "$win/dist/Velmora-$version-win64.zip" "$win/dist/Velmora-$version-setup.exe" \
    "$linux/dist/velmora_$version-1_$arch.deb" "$1/build/release-web/Velmora-$version-web.zip"
}

# build_release_web <source folder>: the web site in <source folder>/build/release-web, offering the
# zip, the installer and the package of the two builds above, and its zip.
build_release_web() {
  local src=$1 out=$1/build/release-web files
  rm -rf "$out"
  mkdir -p "$out/offered"
  mapfile -t files < <(release_files "$src")
  cp "${files[2]}" "${files[3]}" "${files[4]}" "$out/offered/"
  (cd "$src" && bash scripts/web.sh --build --no-deps --out "$out/site" --dist "$out/offered" \
    --zip "${files[5]}") >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
}

if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
  echo "Note: the checkout has changes that are not committed; this release is not the last commit's."
fi
echo "Building the release (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH, $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
build_release "$root"
build_release_linux "$root"
build_release_web "$root"
mapfile -t first < <(release_files "$root")
scr=${first[0]} dll=${first[1]} zip=${first[2]} setup=${first[3]} deb=${first[4]} web=${first[5]}
mkdir -p dist
cp "$zip" "$setup" "$deb" "$web" dist/

echo
printf '%10s  %-64s  %s\n' bytes sha256 file
for f in "$scr" "$dll" "dist/$(basename "$zip")" "dist/$(basename "$setup")" \
  "dist/$(basename "$deb")" "dist/$(basename "$web")"; do
  printf '%10s  %-64s  %s\n' "$(stat -c %s "$f")" "$(sha256sum "$f" | cut -d' ' -f1)" "${f#"$root"/}"
done
programs=$(($(stat -c %s "$scr") + $(stat -c %s "$dll")))
echo "Both programs: $programs bytes (at most $budget)"
if ((programs > budget)); then
  echo "release.sh: the programs are over their size budget" >&2
  exit 1
fi

echo
echo "lintian dist/$(basename "$deb"):"
lintian --fail-on error "dist/$(basename "$deb")" 2>/dev/null ||
  { echo "release.sh: lintian finds errors in the package" >&2; exit 1; }
echo "(no errors)"

((check)) || exit 0

# The same sources at another path: tracked files and new ones not ignored, as they are now, each
# at the time of the copy (as in a fresh clone: no file's own time may reach a release file).
copy=$(mktemp -d /tmp/velmora-release-check.XXXXXX)
trap 'rm -rf "$copy"' EXIT
git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - | tar -m -xf - -C "$copy"
echo
echo "Checking: the same sources, copied to $copy, built from scratch"
build_release "$copy"
build_release_linux "$copy"
build_release_web "$copy"
mapfile -t second < <(release_files "$copy")
same=1
printf '%-64s  %-64s  %s\n' "sha256 here" "sha256 there" file
for i in "${!first[@]}"; do
  a=$(sha256sum "${first[$i]}" | cut -d' ' -f1)
  b=$(sha256sum "${second[$i]}" | cut -d' ' -f1)
  mark="same"
  [ "$a" = "$b" ] || { mark="DIFFERENT"; same=0; }
  printf '%-64s  %-64s  %s %s\n' "$a" "$b" "$(basename "${first[$i]}")" "$mark"
done
if ((same)); then
  echo "Reproducible: every file has the same sha256 from both paths."
else
  echo "release.sh: the two builds differ" >&2
  exit 1
fi
