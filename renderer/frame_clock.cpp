// The renderer's millisecond clock and its frame step.
#include "renderer/frame_clock.h"

#include "renderer/scene.h"

std::uint64_t ticks_to_ms(std::uint64_t ticks, std::uint64_t frequency) {
  if (frequency == 0) return 0;  // no clock to divide by; no shell passes one
  const std::uint64_t rest = ticks % frequency;
  // rest * 1000 / frequency by long multiplication, one bit of 1000 at a time, as a quotient and
  // a remainder below `frequency`: no partial sum reaches 2^64.
  std::uint64_t ms = 0, remainder = 0;
  for (int bit = 9; bit >= 0; --bit) {
    ms <<= 1;
    if (remainder >= frequency - remainder) {
      remainder -= frequency - remainder;
      ms += 1;
    } else {
      remainder <<= 1;
    }
    if ((1000 >> bit) & 1) {
      if (remainder >= frequency - rest) {
        remainder -= frequency - rest;
        ms += 1;
      } else {
        remainder += rest;
      }
    }
  }
  return ticks / frequency * 1000 + ms;
}

std::uint32_t elapsed_ms_since(std::int64_t now, std::int64_t start, std::int64_t frequency) {
  if (frequency <= 0) return 0;
  const std::uint64_t span = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(start);
  const bool behind = now < start;
  const std::uint64_t ms = ticks_to_ms(behind ? 0 - span : span,
                                       static_cast<std::uint64_t>(frequency));
  return static_cast<std::uint32_t>(behind ? 0 - ms : ms);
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
