#!/usr/bin/env bash
# Shows the screensaver: installs what is missing (Debian packages), builds only the programs it
# runs (quietly, the output in a log), then shows them on $DISPLAY when there is one (Escape ends
# them). With no display it runs them for a few seconds on a private virtual display and saves a
# screenshot.
#
#   bash scripts/run.sh           # the Windows programs under Wine: Velmora.scr /s with Velmora.dll
#   bash scripts/run.sh --linux   # the native X11 program, velmora, in a window of its own
#   bash scripts/run.sh --wayland # velmora-wayland, full screen on $WAYLAND_DISPLAY, or else on a
#                                 # private headless compositor (sway) with a screenshot
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/${VELMORA_BUILD_DIR:-build}"  # where the build trees, the Wine prefix and the picture go
linux=0
wayland=0
case "${1:-}" in
  --linux) linux=1 ;;
  --wayland) wayland=1 ;;
  "") ;;
  *) echo "usage: bash scripts/run.sh [--linux | --wayland]" >&2; exit 2 ;;
esac

# configure_and_build <tree> <what> <cmake configure arguments> -- <targets>: only those targets,
# their output in <tree>.log, shown only when something fails.
configure_and_build() {
  local tree=$1 what=$2 log="$1.log" args=() targets=()
  shift 2
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  targets=("$@")
  echo "Building $what (output in ${log#"$root"/})"
  { cmake -S . -B "$tree" "${args[@]}" && cmake --build "$tree" -j"$(nproc)" --target "${targets[@]}"; } \
    >"$log" 2>&1 || { tail -40 "$log"; echo "run.sh: the build failed (whole output: $log)" >&2; exit 1; }
}

xvfb_pid=""
compositor_pid=""
compositor_folder=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null || true
  [ -n "$compositor_folder" ] && rm -rf "$compositor_folder" || true
}
trap cleanup EXIT

# private_display: a private Xvfb on the first number with no X lock or socket, from :90 up.
private_display() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$build/run-xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on :$n (see $build/run-xvfb.log)"; exit 1; }
}

# private_compositor: a headless sway of one 1024x768 output in a runtime folder of its own
# (as root in a user namespace of its own, where it is an ordinary user: it refuses to run as root).
private_compositor() {
  compositor_folder=$(mktemp -d /tmp/velmora-run-sway.XXXXXX)
  chmod 700 "$compositor_folder"
  printf 'xwayland disable\ndefault_border none\noutput HEADLESS-1 mode 1024x768@60Hz\n' \
    >"$compositor_folder/sway.cfg"
  local as_user=()
  [ "$(id -u)" -ne 0 ] || as_user=(unshare -U --map-user=1000 --map-group=1000)
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$compositor_folder" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$compositor_folder/sway.cfg" >"$build/run-sway.log" 2>&1 &
  compositor_pid=$!
  export XDG_RUNTIME_DIR="$compositor_folder"
  for _ in $(seq 100); do [ -S "$compositor_folder/wayland-1" ] && break; sleep 0.1; done
  [ -S "$compositor_folder/wayland-1" ] ||
    { echo "sway did not start (see $build/run-sway.log)"; exit 1; }
  export WAYLAND_DISPLAY=wayland-1
}

mkdir -p "$build"
if ((wayland)); then
  bash scripts/install-deps.sh --wayland-run
  configure_and_build "$build/linux" "velmora-wayland" -DVELMORA_BUILD_TESTS=OFF -- velmora-wayland
  program=("$build/linux/bin/velmora-wayland")
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "Running velmora-wayland on $WAYLAND_DISPLAY, full screen (Escape ends it)"
    exec "${program[@]}"
  fi
  private_compositor
  shot="$build/screenshot.png"
  "${program[@]}" &
  program_pid=$!
  sleep 6
  grim "$shot"
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  echo "Ran velmora-wayland for 6 s on a private headless compositor; screenshot: $shot"
  exit 0
fi

if ((linux)); then
  bash scripts/install-deps.sh --linux-run
  configure_and_build "$build/linux" "velmora" -DVELMORA_BUILD_TESTS=OFF -- velmora
  program=("$build/linux/bin/velmora")
  if [ -n "${DISPLAY:-}" ]; then
    echo "Running velmora on $DISPLAY in a window of its own (Escape or q ends it)"
    exec "${program[@]}"
  fi
  private_display
  shot="$build/screenshot.png"
  "${program[@]}" &
  program_pid=$!
  sleep 6
  import -window root "$shot"
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  echo "Ran velmora for 6 s on the private display $DISPLAY; screenshot: $shot"
  exit 0
fi

bash scripts/install-deps.sh
configure_and_build "$build/win" "Velmora.scr and Velmora.dll" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -- velmora_scr velmora_renderer

bin="$build/win/bin"
program=(Velmora.scr /s)  # the host in run mode: it starts the renderer and plays the music

export WINEPREFIX="$build/wine-run"
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"

if [ -z "${DISPLAY:-}" ]; then
  private_display
  private_display=yes
fi

if [ ! -d "$WINEPREFIX/drive_c" ]; then
  echo "Making the Wine prefix $WINEPREFIX (once)"
  wineboot -i >"$build/run-wineboot.log" 2>&1
  # No window manager on a private display: keep DestroyWindow from waiting for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi

cd "$bin"
if [ -z "${private_display:-}" ]; then
  echo "Running ${program[*]} on $DISPLAY (Escape ends it)"
  wine "${program[@]}"
else
  shot="$build/screenshot.png"
  wine "${program[@]}" &
  wine_pid=$!
  sleep 6
  import -window root "$shot"
  # Escape in the renderer's window ends the renderer, and with it the host, as a person ends them.
  renderer_window=$(xdotool search --name '^Orvane_VC$' 2>/dev/null | head -1 || true)
  [ -n "$renderer_window" ] && xdotool windowfocus --sync "$renderer_window" key Escape || true
  for _ in $(seq 50); do kill -0 "$wine_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$wine_pid" 2>/dev/null || true
  wait "$wine_pid" 2>/dev/null || true
  wineserver -w
  echo "Ran ${program[*]} for 6 s on the private display $DISPLAY; screenshot: $shot"
fi
