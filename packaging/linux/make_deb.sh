#!/usr/bin/env bash
# Makes velmora_<version>-1_<arch>.deb from a native build folder in which velmora and
# velmora-wayland are built: the files that `cmake --install --component velmora` puts under /usr
# (the programs stripped),
# the menu entry, the manual page and the Debian documents compressed, the control file with the
# library dependencies that dpkg-shlibdeps finds. Every file and the package itself carry one time,
# SOURCE_DATE_EPOCH (the last commit's unless set), so the same build gives the same bytes. The
# Homepage field is the build's VELMORA_HOME_PAGE_URL (the address the settings dialog's banner
# opens); the maintainer is the build's VELMORA_MAINTAINER, or else one at that site's domain.
#
#   bash packaging/linux/make_deb.sh <build folder> <output folder>
# Prints the package's path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(setting CMAKE_PROJECT_VERSION)
[ -n "$version" ] ||
  { echo "make_deb.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }
home_page=$(setting VELMORA_HOME_PAGE_URL)
[[ "$home_page" =~ ^https?://([^/:@]+) ]] ||
  { echo "make_deb.sh: VELMORA_HOME_PAGE_URL in $build is not a web address: '$home_page'" >&2; exit 1; }
maintainer=$(setting VELMORA_MAINTAINER)
[ -n "$maintainer" ] || maintainer="Velmora developers <maintainers@${BASH_REMATCH[1]#www.}>"
deb_version="$version-1"
arch=$(dpkg --print-architecture)

work=$(mktemp -d /tmp/velmora-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/debian/velmora  # where dpkg-shlibdeps expects the package's files
umask 022

DESTDIR=$root cmake --install "$build" --component velmora --prefix /usr --strip \
  >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
program=$root/usr/libexec/xscreensaver/velmora
wayland_program=$root/usr/bin/velmora-wayland
for p in "$program" "$wayland_program"; do
  [ -x "$p" ] || { echo "make_deb.sh: $build has no $(basename "$p") to install" >&2; exit 1; }
  strip --remove-section=.comment --remove-section=.note "$p"  # what strip alone leaves
done

doc=$root/usr/share/doc/velmora
install -d "$root/usr/share/applications/screensavers" "$doc"
install -m 644 "$here/velmora.desktop" "$root/usr/share/applications/screensavers/"
install -m 644 "$here/copyright" "$here/README.Debian" "$doc/"
sed -e "s/@DEB_VERSION@/$deb_version/" -e "s/@VERSION@/$version/" \
  -e "s/@DATE@/$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")/" "$here/changelog.in" |
  gzip -9n >"$doc/changelog.Debian.gz"
gzip -9n "$root/usr/share/man/man6/velmora.6" "$root/usr/share/man/man6/velmora-wayland.6"

# The libraries the programs link against, as package dependencies. dpkg-shlibdeps reads the
# package's name from a debian/control beside the package's folder.

mkdir -p "$root/DEBIAN"
printf 'Source: velmora\n\nPackage: velmora\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"${program#"$work"/}" -e"${wayland_program#"$work"/}" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +
chmod 755 "$program" "$wayland_program"
installed_size=$(du -s -k --apparent-size "$root" | cut -f1)
control=$(sed -e "s/@DEB_VERSION@/$deb_version/" -e "s/@ARCH@/$arch/" \
  -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" "$here/control.in")
control=${control//@HOMEPAGE@/"$home_page"}  # quoted: taken as they stand, "&" and all
control=${control//@MAINTAINER@/"$maintainer"}
printf '%s\n' "$control" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
  >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

package=$out/velmora_${deb_version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
