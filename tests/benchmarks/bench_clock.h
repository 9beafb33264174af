// The benchmarks' one clock: monotonic seconds as a double, the same on Linux and Windows
// (steady_clock is the performance counter there), so every program times its frames alike.
#pragma once

#include <chrono>

inline double bench_now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
