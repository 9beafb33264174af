// The still tool's frames: the scene set up on the off-screen context, stepped at a fixed frame
// rate, and its pixels written as a picture.
#include "tools/still/offscreen.h"

#include <GL/gl.h>

#include <stb/stb_image_write.h>

#include "renderer/shell/frame_driver.h"

// Draws a still in three steps: still_start fills the caller's Still, still_run steps that same
// state frame by frame on the current context, and still_write then saves the context's pixel
// buffer.
bool still_start(Still& still, int width, int height) {
  still.view = whole_window_view(width, height);
  return scene_init(still.scene);
}

bool still_run(Still& still, int first, int last, double fps) {
  const bool stepped = step_fixed_frames(first, last, fps, [&](std::uint32_t reading_ms, int) {
    return frame_step(still.clock, still.scene, reading_ms, &still.view, 1);
  });
  if (!stepped) return false;
  // Waits until the drawing is complete, so that the pixel buffer holds the last frame when
  // still_write reads it.
  glFinish();
  return true;
}

bool still_write(const OffscreenContext& context, const std::string& path, int jpeg_quality) {
  const int w = context.width(), h = context.height();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // Flips the picture: with h = 768, output row 0 comes from buffer row 767.
    const std::uint8_t* row = context.pixels().data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] = row[x * 4 + c];
  }
  // The match is case-sensitive, so "a.JPG" becomes a PNG, for which jpeg_quality is unused.
  const bool jpeg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
  if (jpeg) return stbi_write_jpg(path.c_str(), w, h, 3, rgb.data(), jpeg_quality) != 0;
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}
