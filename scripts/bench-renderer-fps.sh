#!/usr/bin/env bash
# Frame rate of the renderer under Wine at 1024x768 for a fixed time, beside that of a bare
# clear-and-swap loop in the same run, and their ratio (tests/benchmarks/renderer_fps.py).
#   bash scripts/bench-renderer-fps.sh [seconds per program, default 5]
# Builds the Windows programs it needs in build/win, brings up a private Xvfb display and Wine
# prefix in build/bench-fps, and takes them down again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-5}
win=${VELMORA_WIN_BUILD:-$root/build/win}

. scripts/cross-build.sh
build_windows_targets "$win" test_driver bench_bare_loop bench_renderer

export VELMORA_E2E_STATE_DIR=$root/build/bench-fps
export VELMORA_WIN_BIN=$win/bin
export PYTHONPATH=$root/tests/e2e PYTHONDONTWRITEBYTECODE=1
/usr/bin/python3 tests/e2e/env_up.py >/dev/null
trap '/usr/bin/python3 tests/e2e/env_down.py >/dev/null' EXIT
echo "cores: $(nproc)"
/usr/bin/python3 tests/benchmarks/renderer_fps.py "$seconds"
