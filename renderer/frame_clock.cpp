// The renderer's millisecond clock, its viewport and its frame step.
#include "renderer/frame_clock.h"

#include <GL/gl.h>

#include "renderer/scene.h"

std::int32_t window_width = 1024;
std::int32_t window_height = 768;
std::uint32_t elapsed_ms = 0;
float frame_time = 0.0f;
float frame_delta = 0.0f;

std::uint32_t elapsed_ms_since(std::int64_t now, std::int64_t start, std::int64_t frequency) {
  if (frequency == 0) return 0;  // no clock to divide by; the shell never passes one
  return static_cast<std::uint32_t>(((now - start) * 1000) / frequency);
}

std::uint32_t fixed_rate_ms(int frame, double fps) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(frame * 1000.0 / fps));
}

void resize_viewport(std::int32_t width, std::int32_t height) {
  window_width = width;
  window_height = height;
  glViewport(0, 0, width, height > 0 ? height : 1);
}

bool frame_step() {
  const float t = static_cast<float>(elapsed_ms) * 0.001f;
  frame_delta = t - frame_time;
  frame_time = t;
  scene_frame();
  return !scene_finished;
}
