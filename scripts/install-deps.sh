#!/usr/bin/env bash
# Installs, from Debian's packages only, whatever the build, the run and the tests need and this
# machine lacks. Idempotent and quick when everything is present: it asks dpkg first and calls
# apt-get only for the missing packages.
#
#   bash scripts/install-deps.sh          # everything: both builds, the tests, the release
#   bash scripts/install-deps.sh --linux  # only what building velmora on Linux needs
set -euo pipefail

# velmora alone: compiler, CMake, the OpenGL, GLU, off-screen Mesa and X headers.
linux_packages=(cmake make g++ libgl-dev libglx-dev libglu1-mesa-dev libosmesa6-dev
  libx11-dev libgl1-mesa-dri)

if [ "${1:-}" = "--linux" ]; then
  packages=("${linux_packages[@]}")
else
packages=(
  # build
  cmake make g++ g++-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libosmesa6-dev libglu1-mesa-dev libstb-dev clang libclang-rt-14-dev
  # run and test under Wine on a virtual display
  wine wine64 xvfb xauth libgl1-mesa-dri x11-utils xdotool imagemagick
  # the backtrace of a test's program that died by a signal, read from its core
  gdb
  libx11-dev libxfixes-dev
  # the native X11 program (GLX, Xinerama heads) and its tests under the real screensaver framework
  libgl-dev libglx-dev libxinerama-dev xscreensaver groff-base
  # several monitors: two heads side by side on a private display
  xserver-xephyr
  locales fonts-ipafont-gothic python3 python3-pil
  # music: MP3 through Wine's GStreamer, sound capture, test media
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pulseaudio pulseaudio-utils sox libsox-fmt-mp3
  # mapping changes in the X11 tests; the Debian package: its tools, its checks, the manual page's
  x11-xserver-utils dpkg-dev binutils file lintian mandoc man-db desktop-file-utils
  # release: the installer
  nsis
  # the web site: the scene in WebAssembly, tested in headless Chromium (WebGL2 on SwiftShader)
  emscripten chromium
)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing from Debian: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ "${1:-}" = "--linux" ] && exit 0

# The end-to-end tests run under a Japanese locale (code page 932 inside Wine), and some also under a
# Western one (code page 1252); a German one shows that a language without texts of its own falls
# back to English.
for loc in ja_JP en_US de_DE; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo sed -i "s/^# *\(${loc}.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc}.UTF-8 UTF-8" /etc/locale.gen || echo "${loc}.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
done
