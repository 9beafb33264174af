#!/usr/bin/env bash
# Host benchmarks under Wine (tests/e2e/host/bench_host.py): the host's CPU share in run mode, the
# time from the renderer's window going to the host's exit, the time from the host's start to the
# renderer's first frame; or, with --soak SECONDS, both processes' memory, handle count and GDI
# object count every 10 s.
#   bash scripts/bench-host.sh [runs, default 5]
#   bash scripts/bench-host.sh --soak 1800 [mp3|wav]
# Builds the Windows programs it needs in build/win, brings up a private Xvfb display and Wine
# prefix in build/bench-host, and takes them down again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
win=${VELMORA_WIN_BUILD:-$root/build/win}

. scripts/cross-build.sh
build_windows_targets "$win" test_driver velmora_scr velmora_renderer

export VELMORA_E2E_STATE_DIR=${VELMORA_BENCH_STATE_DIR:-$root/build/bench-host}
export VELMORA_WIN_BIN=$win/bin
export PYTHONPATH=$root/tests/e2e PYTHONDONTWRITEBYTECODE=1
/usr/bin/python3 tests/e2e/env_up.py >/dev/null
trap '/usr/bin/python3 tests/e2e/env_down.py >/dev/null' EXIT
/usr/bin/python3 tests/e2e/host/bench_host.py "$@"
