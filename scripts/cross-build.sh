# Sourced by the Windows benchmarks: builds the named targets of the cross build in $1, configuring
# it first (Release) when it has never been configured.
#   build_windows_targets "$win" test_driver bench_renderer
build_windows_targets() {
  local win=$1
  shift
  if [ ! -f "$win/CMakeCache.txt" ]; then
    cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$win" --target "$@" -j"$(nproc)" >/dev/null
}
