#!/usr/bin/env bash
# Runs one end-to-end test again and again in one shared environment, to measure how often a rare
# fault shows, or to catch one: counts passes and failures, and (with --until-core) stops at the
# first run that left a core in <native build>/e2e/crashes/. By hand only, never in the test command.
#
#   taskset -c 12,13 bash scripts/e2e-loop.sh [--runs N] [--until-core] [--build DIR] \
#       [--win-bin DIR] tests/e2e/host/test_run_mode.py test_slow_renderer_still_gets_its_music
#
# Build first (docs/testing.md). Pin it with taskset: the display, the Wine server and every
# program of the loop inherit the cores. --win-bin runs the test on the Windows programs of another
# cross build (for instance one linked unstripped, to read a core's addresses). Each run's output
# goes to <native build>/e2e/loop/<n>.log; a failed one's name is printed. The environment comes up
# at the start and goes down at the end.
set -uo pipefail

runs=100
win_bin=
until_core=0
build=build/native
while [ $# -gt 2 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --until-core) until_core=1; shift ;;
    --build) build=$2; shift 2 ;;
    --win-bin) win_bin=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  sed -n 2,13p "$0" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
script=$(realpath "$1")
test_name=$2
build=$(realpath "$build")
[ -n "$win_bin" ] || win_bin=$(sed -n 's/^VELMORA_WIN_BIN:PATH=//p' "$build/CMakeCache.txt")
[ -n "$win_bin" ] || { echo "e2e-loop: $build is not configured with VELMORA_WIN_BIN" >&2; exit 2; }

state=$build/e2e
logs=$state/loop
mkdir -p "$logs" "$state/crashes"
(cd "$build" && ctest -R '^e2e_env_up$' --output-on-failure >/dev/null) ||
  { echo "e2e-loop: the environment did not come up" >&2; exit 1; }
trap '(cd "$build" && ctest -R "^e2e_env_down$" >/dev/null)' EXIT

# The test runs in its own build folder, as CTest runs it.
rel=$(realpath --relative-to="$root" "$(dirname "$script")")
cd "$build/$rel"
export VELMORA_E2E_STATE_DIR=$state VELMORA_WIN_BIN=$win_bin VELMORA_E2E_LOCALE=ja_JP.UTF-8
export PYTHONPATH=$root/tests/e2e:$root/tests/support PYTHONDONTWRITEBYTECODE=1

passed=0
failed=0
began=$(date +%s)
for ((n = 1; n <= runs; n++)); do
  cores_before=$(ls "$state/crashes" | wc -l)
  if /usr/bin/python3 "$script" "$test_name" >"$logs/$n.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "run $n failed: $logs/$n.log ($(grep -m1 '^FAIL' "$logs/$n.log"))"
  fi
  if [ "$(ls "$state/crashes" | wc -l)" -gt "$cores_before" ]; then
    echo "run $n left a core: $(grep -m1 -- '--- crash of' "$logs/$n.log")"
    [ "$until_core" = 1 ] && break
  fi
  if ((n % 25 == 0)); then
    echo "after $n runs: $passed passed, $failed failed ($(($(date +%s) - began)) s; load $(cut -d' ' -f1-3 /proc/loadavg))"
  fi
done
echo "$test_name: $passed passed, $failed failed in $((passed + failed)) runs," \
  "$(($(date +%s) - began)) s; load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$failed" -eq 0 ]
