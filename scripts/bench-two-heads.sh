#!/usr/bin/env bash
# Frame rate of the renderer under Wine with two monitors against one in the same run, and their
# ratio (tests/benchmarks/two_heads_fps.py).
#   bash scripts/bench-two-heads.sh [seconds per program, default 5] [rounds, default 2]
# Builds the Windows programs it needs in build/win, brings up a private Xvfb with Xephyr's two
# heads and a Wine prefix in build/bench-two-heads, and takes them down again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
win=${VELMORA_WIN_BUILD:-$root/build/win}

. scripts/cross-build.sh
build_windows_targets "$win" test_driver bench_renderer

export VELMORA_BENCH_STATE_DIR=$root/build/bench-two-heads
export VELMORA_WIN_BIN=$win/bin
export PYTHONPATH=$root/tests/e2e PYTHONDONTWRITEBYTECODE=1
echo "cores: $(nproc)"
/usr/bin/python3 tests/benchmarks/two_heads_fps.py "${1:-5}" "${2:-2}"
