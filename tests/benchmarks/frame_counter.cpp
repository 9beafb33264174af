// Linked only into the benchmark copies of velmora, velmora-wayland and the Windows renderer, with
// --wrap on frame_step's symbol: counts the frames the unchanged shell and scene draw, and after
// VELMORA_BENCH_SECONDS (default 5) ends the program the way the shell already allows, by reporting
// the last frame. Prints "frames <n> seconds <s> fps <f>" on stdout.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "renderer/frame_clock.h"
#include "tests/benchmarks/bench_clock.h"

// frame_step itself and the counting step the linker puts in its place, by their symbols' names.
bool real_frame_step(FrameClock&, SceneState&, std::uint32_t, const SceneView*, int) __asm__(
    "__real__Z10frame_stepR10FrameClockR10SceneStatejPK9SceneViewi");
bool counted_frame_step(FrameClock&, SceneState&, std::uint32_t, const SceneView*, int) __asm__(
    "__wrap__Z10frame_stepR10FrameClockR10SceneStatejPK9SceneViewi");

namespace {

long frames = 0;
double start = 0;

}  // namespace

bool counted_frame_step(FrameClock& clock, SceneState& scene, std::uint32_t elapsed_ms,
                        const SceneView* views, int view_count) {
  if (frames == 0) start = bench_now_seconds();
  const bool go_on = real_frame_step(clock, scene, elapsed_ms, views, view_count);
  ++frames;
  const double elapsed = bench_now_seconds() - start;
  const char* text = std::getenv("VELMORA_BENCH_SECONDS");
  if (elapsed < (text ? std::atof(text) : 5.0)) return go_on;
  std::printf("frames %ld seconds %.3f fps %.1f\n", frames, elapsed, frames / elapsed);
  std::fflush(stdout);
  return false;
}
