#!/bin/sh
# Runs a fuzzer for a while over its seeds and the corpus it has grown so far. By default a fuzzer
# <name>_fuzzer starts from tests/fuzz/<name>_seeds/ and keeps its corpus in <name>_corpus/ beside it.
#   tests/fuzz/run_fuzzer.sh <fuzzer binary> <seconds> [corpus folder] [seeds folder]
# The test command runs it for a few seconds; for a long run, for instance an hour:
#   tests/fuzz/run_fuzzer.sh build/native/tests/fuzz/settings_fuzzer 3600
# An input that fails the target is kept in <name>_crashes/ beside the corpus, never in it: a
# corpus is read back by every later run, which would then fail on an old find rather than on
# the change under test. Files of that kind already in the corpus are moved there first.
set -eu
fuzzer=$1
seconds=$2
name=$(basename "$fuzzer" _fuzzer)
corpus=${3:-$(dirname "$fuzzer")/${name}_corpus}
seeds=${4:-$(dirname "$0")/${name}_seeds}
crashes=$(dirname "$corpus")/${name}_crashes
mkdir -p "$corpus" "$crashes"
for found in "$corpus"/crash-* "$corpus"/leak-* "$corpus"/timeout-* "$corpus"/oom-* \
             "$corpus"/slow-unit-*; do
  [ -e "$found" ] || continue
  echo "run_fuzzer: moved $found (a find of an earlier run) to $crashes/"
  mv -f "$found" "$crashes/"
done
exec "$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$seeds"
