// The dialog's caption animation: from the pointer's point at load to the window's rectangle
// when it opens, and back when it closes.
#include "host/settings_dialog/animation.h"

namespace {

// Opposite edges coincide, so the rectangle has neither width nor height.
ScreenRect PointRect(std::int16_t x, std::int16_t y) {
  ScreenRect r;
  r.left = r.right = x;
  r.top = r.bottom = y;
  return r;
}

}  // namespace

void AnimateOpen(CaptionAnimation& window, std::int16_t point_x, std::int16_t point_y) {
  const ScreenRect from = PointRect(point_x, point_y);
  const ScreenRect to = window.GetWindowRect();
  window.DrawAnimatedRects(IDANI_CAPTION_VALUE, from, to);
}

void AnimateClose(CaptionAnimation& window, std::int16_t point_x, std::int16_t point_y) {
  const ScreenRect from = window.GetWindowRect();
  const ScreenRect to = PointRect(point_x, point_y);
  window.DrawAnimatedRects(IDANI_CAPTION_VALUE, from, to);
}
