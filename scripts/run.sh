#!/usr/bin/env bash
# Runs the screensaver under Wine: installs what is missing (Debian packages), builds the Windows
# programs, then shows them on $DISPLAY when there is one (Escape ends it). With no display it runs
# them for a few seconds on a private virtual display and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/${VELMORA_BUILD_DIR:-build}"  # where the cross tree, the Wine prefix and the picture go

bash scripts/install-deps.sh

mkdir -p "$build"
cmake -S . -B "$build/win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >"$build/win-configure.log" 2>&1 || { cat "$build/win-configure.log"; exit 1; }
cmake --build "$build/win" -j"$(nproc)"

bin="$build/win/bin"
program=(Velmora.scr /s)  # the host in run mode: it starts the renderer and plays the music

export WINEPREFIX="$build/wine-run"
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"

xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # A private display: the first number with no X lock or socket, from :90 up.
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$build/run-xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on :$n (see $build/run-xvfb.log)"; exit 1; }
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
