#!/usr/bin/env bash
# velmora-wayland's frame rate beside a bare clear-and-swap loop on one private headless sway,
# in alternating rounds, printed with their ratio (tests/benchmarks/wayland_fps.py).
#   bash scripts/bench-wayland.sh [seconds per run, default 5]
# Builds what it needs in build/native.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-5}
native=${VELMORA_NATIVE_BUILD:-$root/build/native}

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" >/dev/null
fi
cmake --build "$native" -j"$(nproc)" --target bench_velmora_wayland bench_wayland_bare_loop \
  >/dev/null

echo "cores: $(nproc)"
PYTHONPATH=$root/tests/linux:$root/tests/support:$root/tests/benchmarks PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 tests/benchmarks/wayland_fps.py "$native/bin" "$seconds"
