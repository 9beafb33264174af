// The small frames-per-second readout in the lower left corner: counts frames over about a second
// and draws its figure with a built-in bitmap font over the finished frame.
#pragma once

#include <string>

class FpsReadout {
 public:
  // Counts a frame drawn at `seconds` on a monotonic clock; the figure changes once a second.
  void count_frame(double seconds);

  // The text now shown, for instance "59.8 fps".
  const std::string& text() const { return text_; }

  // Draws the text into the current buffer of a `width` by `height` viewport and leaves the
  // OpenGL state as it found it.
  void draw(int width, int height) const;

 private:
  double period_start_ = -1;
  int frames_ = 0;
  std::string text_ = "-- fps";
};
