#!/usr/bin/env bash
# The native X11 program's figures in a private Xvfb at 1024x768: velmora -delay 0 frames per
# second beside a bare clear-and-swap loop, its frame rate at the default delay, and the CPU share
# of the real program at the default delay over 10 s (tests/benchmarks/linux_fps.py); then what it
# costs the display's other clients on each GL path: their round trips beside an idle server, stops
# of velmora that keep them waiting, and its frame rate (tests/benchmarks/linux_round_trips.py).
#   bash scripts/bench-linux.sh [seconds per frame-rate run, default 5]
# Builds what it needs in build/native.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-5}
native=${VELMORA_NATIVE_BUILD:-$root/build/native}

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" >/dev/null
fi
cmake --build "$native" -j"$(nproc)" \
  --target velmora bench_velmora bench_x11_bare_loop x11_round_trips >/dev/null

echo "cores: $(nproc)"
PYTHONPATH=$root/tests/linux PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 tests/benchmarks/linux_fps.py "$native/bin" "$seconds"
PYTHONPATH=$root/tests/linux PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 tests/benchmarks/linux_round_trips.py "$native/bin" \
  "$native/tests/linux/x11_round_trips"
