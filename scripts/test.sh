#!/usr/bin/env bash
# Runs every test: installs what is missing (Debian packages), builds the Windows programs and the
# native tree, then CTest runs the unit, image and end-to-end tests. CTest's summary comes last.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash scripts/install-deps.sh

mkdir -p build
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >build/win-configure.log 2>&1 || { cat build/win-configure.log; exit 1; }
cmake --build build/win -j"$jobs"

cmake -S . -B build/native -DVELMORA_WIN_BIN="$root/build/win/bin" \
  >build/native-configure.log 2>&1 || { cat build/native-configure.log; exit 1; }
cmake --build build/native -j"$jobs"

cd build/native
set +e
ctest --output-on-failure -j"$jobs" 2>&1 | tee ctest.log
status=${PIPESTATUS[0]}
# CTest lists skipped tests after its summary; repeat the summary so that it is the last line.
grep -E '^[0-9]+% tests passed' ctest.log | tail -n 1
exit "$status"
