// Runs the renderer's scene without a window: a Mesa off-screen context stands in for the window's
// context, and a given sequence of clock readings stands in for the performance counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/frame_clock.h"
#include "renderer/scene.h"

struct osmesa_context;

// An OpenGL context with its own RGBA colour buffer (bottom row first) and a 24-bit depth buffer,
// current while it lives.
class OffscreenContext {
 public:
  OffscreenContext(int width, int height);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  bool ok() const { return context_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
  osmesa_context* context_;
};

// The scene, its clock and the one view of a still, as the renderer's shell holds them.
struct Still {
  SceneState scene;
  FrameClock clock;
  SceneView view;
};

// Sets the scene up as the renderer's shell does once its window is shown: one view of the whole
// width x height buffer, then scene_init. The context must be current.
bool still_start(Still& still, int width, int height);

// Draws the frames from `first` to `last` (inclusive) through frame_step, each with its clock
// reading at the given frame rate. Returns false if the scene asked to end.
bool still_run(Still& still, int first, int last, double fps);

// Writes the context's pixels, top row first, as a PNG or, for a name ending in ".jpg", a JPEG.
bool still_write(const OffscreenContext& context, const std::string& path, int jpeg_quality);
