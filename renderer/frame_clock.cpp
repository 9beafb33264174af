// The renderer's millisecond clock and its frame step.
#include "renderer/frame_clock.h"

#include "renderer/scene.h"

std::uint32_t elapsed_ms_since(std::int64_t now, std::int64_t start, std::int64_t frequency) {
  if (frequency == 0) return 0;  // no clock to divide by; the shell never passes one
  return static_cast<std::uint32_t>(((now - start) * 1000) / frequency);
}

std::uint32_t fixed_rate_ms(int frame, double fps) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(frame * 1000.0 / fps));
}

void clock_advance(FrameClock& clock, std::uint32_t elapsed_ms) {
  // Unsigned subtraction: a reading that has wrapped past 2^32 still gives the true step.
  const std::uint32_t step_ms = elapsed_ms - clock.reading_ms;
  clock.reading_ms = elapsed_ms;
  clock.elapsed_ms += step_ms;
  clock.delta = static_cast<float>(step_ms) * 0.001f;
}

bool frame_step(FrameClock& clock, SceneState& scene, std::uint32_t elapsed_ms,
                const SceneView* views, int view_count) {
  clock_advance(clock, elapsed_ms);
  scene_advance(scene, clock);
  for (int i = 0; i < view_count; ++i) scene_draw(scene, views[i], view_count == 1);
  scene_end_frame(scene, clock);
  return !scene.finished;
}
