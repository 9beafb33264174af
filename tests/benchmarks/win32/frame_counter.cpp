// Linked only into the benchmark copy of the renderer (with -Wl,--wrap=_Z10frame_stepv): counts
// the frames the unchanged shell and scene draw, and after VELMORA_BENCH_SECONDS (default 5) ends
// the program the way the shell already allows, by reporting the last frame. Prints
// "frames <n> seconds <s> fps <f>" on stdout.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

extern "C" bool __real__Z10frame_stepv();

namespace {

long frames = 0;
LARGE_INTEGER frequency, start;

}  // namespace

extern "C" bool __wrap__Z10frame_stepv() {
  if (frames == 0) {
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
  }
  const bool go_on = __real__Z10frame_stepv();
  ++frames;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const double elapsed = static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart;
  const char* text = std::getenv("VELMORA_BENCH_SECONDS");
  if (elapsed < (text ? std::atof(text) : 5.0)) return go_on;
  std::printf("frames %ld seconds %.3f fps %.1f\n", frames, elapsed, frames / elapsed);
  std::fflush(stdout);
  return false;
}
