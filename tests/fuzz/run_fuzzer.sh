#!/bin/sh
# Runs a fuzzer for a while over its seeds and the corpus it has grown so far. By default a fuzzer
# <name>_fuzzer starts from tests/fuzz/<name>_seeds/ and keeps its corpus in <name>_corpus/ beside it.
#   tests/fuzz/run_fuzzer.sh <fuzzer binary> <seconds> [corpus folder] [seeds folder]
# The test command runs it for a few seconds; for a long run, for instance an hour:
#   tests/fuzz/run_fuzzer.sh build/native/tests/fuzz/settings_fuzzer 3600
set -eu
fuzzer=$1
seconds=$2
name=$(basename "$fuzzer" _fuzzer)
corpus=${3:-$(dirname "$fuzzer")/${name}_corpus}
seeds=${4:-$(dirname "$0")/${name}_seeds}
mkdir -p "$corpus"
exec "$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$corpus/" "$corpus" "$seeds"
