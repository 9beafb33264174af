// Linked only into the benchmark copy of velmora (with -Wl,--wrap=_Z10frame_stepv): counts the
// frames the unchanged shell and scene draw, and after VELMORA_BENCH_SECONDS (default 5) ends the
// program the way the shell already allows, by reporting the last frame. Prints
// "frames <n> seconds <s> fps <f>" on stdout.
#include <time.h>

#include <cstdio>
#include <cstdlib>

extern "C" bool __real__Z10frame_stepv();

namespace {

long frames = 0;
double start = 0;

double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

extern "C" bool __wrap__Z10frame_stepv() {
  if (frames == 0) start = now_seconds();
  const bool go_on = __real__Z10frame_stepv();
  ++frames;
  const double elapsed = now_seconds() - start;
  const char* text = std::getenv("VELMORA_BENCH_SECONDS");
  if (elapsed < (text ? std::atof(text) : 5.0)) return go_on;
  std::printf("frames %ld seconds %.3f fps %.1f\n", frames, elapsed, frames / elapsed);
  std::fflush(stdout);
  return false;
}
