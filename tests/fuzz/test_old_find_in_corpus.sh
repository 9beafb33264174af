#!/bin/sh
# A find of an earlier run (a crash file) left in a corpus folder does not fail a later run of
# run_fuzzer.sh: it is moved to the crashes folder beside the corpus, and it is a real find.
#   tests/fuzz/test_old_find_in_corpus.sh <crash_fixture_fuzzer binary> <work folder>
set -eu
fuzzer=$1
work=$2
rm -rf "$work"
mkdir -p "$work/seeds" "$work/crash_fixture_corpus"
printf 'x' >"$work/seeds/x"
printf 'an old find' >"$work/crash_fixture_corpus/crash-0123"
"$(dirname "$0")/run_fuzzer.sh" "$fuzzer" 2 "$work/crash_fixture_corpus" "$work/seeds"
test ! -e "$work/crash_fixture_corpus/crash-0123"
if "$fuzzer" "$work/crash_fixture_crashes/crash-0123" >/dev/null 2>&1; then
  echo "the fixture does not fail on the old find: this test shows nothing" >&2
  exit 1
fi
echo "the old find was moved aside and the run passed"
