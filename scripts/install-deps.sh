#!/usr/bin/env bash
# Installs, from Debian's packages only, whatever the build, the run and the tests need and this
# machine lacks. Idempotent and quick when everything is present: it asks dpkg first and calls
# apt-get only for the missing packages. A package manager already at work (a fresh machine often
# runs its first automatic upgrade at boot) is waited for, up to VELMORA_APT_WAIT seconds (default
# 1800), with a line that says which process it waits for.
#
#   bash scripts/install-deps.sh          # everything: both builds, the tests, the release
#   bash scripts/install-deps.sh --linux  # only what building velmora on Linux needs
#   bash scripts/install-deps.sh --linux-run  # that, and a private display to show it on
#                                             # (bash scripts/run.sh --linux)
#   bash scripts/install-deps.sh --wayland-run  # that, and a private compositor to show
#                                               # velmora-wayland on (bash scripts/run.sh --wayland)
set -euo pipefail

# lock_holder <file>: "PID (name)" of a process that holds a lock on the file; nothing when none
# does. Only looks: taking the lock, even for a moment, could make another package manager fail.
# Asked of the kernel for the file itself (fcntl F_GETLK, through perl, which every Debian has),
# where the file can be opened; else looked up in the kernel's list of locks (lock_in_list).
lock_holder() {
  local pid
  [ -e "$1" ] || return 0
  if pid=$(perl -MFcntl -e '
      open(my $file, "<", $ARGV[0]) or exit 2;
      # struct flock of 64-bit Linux: type, whence, start, length, pid.
      my $lock = pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 0, 0, 0);
      fcntl($file, F_GETLK, $lock) or exit 2;
      my ($type, undef, undef, undef, $pid) = unpack("s s x4 q q i x4", $lock);
      print $pid if $type != F_UNLCK;' "$1" 2>/dev/null); then
    [ -z "$pid" ] || echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo unknown))"
    return 0
  fi
  lock_in_list "$1"
}

# lock_in_list <file>: the same from /proc/locks, for a file this user cannot open. A listed lock
# is the file's when its device and inode are the file's; or, on a layered file system (a
# container's), where the kernel lists the device of the file system below, when its inode is the
# file's and its holder has the file itself open.
lock_in_list() {
  local dev inode line fields pid listed fd locks look
  read -r dev inode < <(stat -L -c '%d %i' "$1")
  # The device as /proc/locks writes it: major and minor in hex.
  listed=$(printf '%02x:%02x' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))))
  # The list is read whole at once: read line by line, it seeks back in the kernel's list between
  # lines and, on a busy machine where locks come and go meanwhile, gets torn lines. Even whole, a
  # read can leave out a line when the list moves while the kernel writes it out piece by piece:
  # a lock counts as free only when five reads in a row lack it.
  for look in 1 2 3 4 5; do
    locks=$(cat /proc/locks)
    while read -r line; do
      [[ $line == *":$inode "* ]] || continue  # a quick look first: not this inode
      [ "${line#*->}" = "$line" ] || continue  # "N: -> POSIX ..." is a process waiting for it
      read -r -a fields <<<"$line"
      ((${#fields[@]} >= 6)) || continue
      [ "${fields[5]##*:}" = "$inode" ] || continue
      pid=${fields[4]}
      if [ "${fields[5]%:*}" != "$listed" ]; then
        for fd in "/proc/$pid/fd/"*; do
          [ "$(stat -L -c '%d %i' "$fd" 2>/dev/null)" = "$dev $inode" ] && break
          fd=""
        done
        [ -n "$fd" ] || continue
      fi
      echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo unknown))"
      return 0
    done <<<"$locks"
  done
}

# wait_for_locks <seconds> <file>...: returns when no process holds a lock on any of the files,
# saying once what it waits for; fails with a message when one is still held after <seconds>.
wait_for_locks() {
  local seconds=$1 waited=0 file holder said=""
  shift
  for file in "$@"; do
    while holder=$(lock_holder "$file") && [ -n "$holder" ]; do
      if ((waited >= seconds)); then
        echo "install-deps.sh: $file is still held by process $holder after $waited s;" \
          "run this again when the package manager has finished" >&2
        return 1
      fi
      if [ -z "$said" ]; then
        echo "Waiting for the package manager: $file is held by process $holder" \
          "(at most $seconds s)"
        said=yes
      fi
      sleep 1
      waited=$((waited + 1))
    done
  done
  [ -z "$said" ] || echo "The package manager is free after $waited s"
}

# Sourced (by the tests), only the functions above. ("return" works only in a sourced file: unlike
# comparing $0 with the file's name, this also holds where $0 is that name, as in
# bash -c 'source "$0"' install-deps.sh.)
if (return 0 2>/dev/null); then return 0; fi

apt_wait=${VELMORA_APT_WAIT:-1800}

# velmora alone: compiler, CMake, the OpenGL, GLU, off-screen Mesa and X headers (Xinerama and RandR
# for the heads of the root window), and Mesa's drivers to run it; for velmora-wayland, built
# beside it, EGL, the Wayland client library, its protocol code generator and keymaps.
linux_packages=(cmake make g++ libgl-dev libglx-dev libglu1-mesa-dev libosmesa6-dev
  libx11-dev libxinerama-dev libxrandr-dev libgl1-mesa-dri
  pkg-config libegl-dev libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev)

if [ "${1:-}" = "--linux" ]; then
  packages=("${linux_packages[@]}")
elif [ "${1:-}" = "--linux-run" ]; then
  packages=("${linux_packages[@]}" xvfb xauth x11-utils imagemagick)
elif [ "${1:-}" = "--wayland-run" ]; then
  packages=("${linux_packages[@]}" sway grim)
else
packages=(
  # build, with either generator (the test of the build runs both)
  cmake make ninja-build g++ g++-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libosmesa6-dev libglu1-mesa-dev libstb-dev clang libclang-rt-14-dev
  # run and test under Wine on a virtual display
  wine wine64 xvfb xauth libgl1-mesa-dri x11-utils xdotool imagemagick
  # the backtrace of a test's program that died by a signal, read from its core
  gdb
  libx11-dev libxfixes-dev
  # the native X11 program (GLX, Xinerama and RandR heads) and its tests under the real
  # screensaver framework
  libgl-dev libglx-dev libxinerama-dev libxrandr-dev xscreensaver groff-base
  # several monitors: two heads side by side on a private display
  xserver-xephyr
  locales fonts-ipafont-gothic python3 python3-pil
  # music: MP3 through Wine's GStreamer, sound capture, test media
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pulseaudio pulseaudio-utils sox libsox-fmt-mp3
  # mapping changes and RandR monitors in the X11 tests; the Debian package: its tools, its
  # checks, the manual page's
  x11-xserver-utils dpkg-dev binutils file lintian mandoc man-db desktop-file-utils
  # the Wayland program (EGL, the protocol code generator, keymaps) and its tests on headless
  # compositors: sway with its idle daemon, lock, screenshots and virtual keyboard, and weston.
  # Not dbus-x11: once it is there, every X program on the machine starts a session bus. A cursor
  # theme, so that sway draws a pointer that the tests can see hidden.
  pkg-config libwayland-dev libwayland-bin wayland-protocols libegl-dev libxkbcommon-dev
  sway swayidle swaylock grim wtype weston adwaita-icon-theme
  # release: the installer
  nsis
  # the web site: the scene in WebAssembly, tested in headless Chromium (WebGL2 on SwiftShader);
  # a monospace font that draws a backslash, for the code on the pages
  emscripten chromium fonts-dejavu-core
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
  lists="" admin="" archives=""
  eval "$(apt-config shell lists Dir::State::Lists/d admin Dir::State::status/f \
    archives Dir::Cache::Archives/d)"
  # apt-get waits for dpkg's locks itself (DPkg::Lock::Timeout), but not for the lists' lock of
  # the update, and says nothing while it waits: this says it.
  wait_for_locks "$apt_wait" "${lists%/}/lock"
  $sudo apt-get update -qq
  wait_for_locks "$apt_wait" "$(dirname "$admin")/lock-frontend" "$(dirname "$admin")/lock" \
    "${archives%/}/lock"
  $sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout="$apt_wait" \
    "${missing[@]}" >/dev/null
fi

case "${1:-}" in --linux | --linux-run | --wayland-run) exit 0 ;; esac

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
