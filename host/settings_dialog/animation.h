// The caption animation between the pointer's position at dialog load (AnimPointX, AnimPointY)
// and a top-level window's rectangle.
#pragma once

#include <cstdint>

struct ScreenRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr int IDANI_CAPTION_VALUE = 3;

// What the animation asks of the platform: GetWindowRect and DrawAnimatedRects of one window.
class CaptionAnimation {
 public:
  virtual ~CaptionAnimation() = default;
  virtual ScreenRect GetWindowRect() = 0;  // screen coordinates, frame included
  virtual void DrawAnimatedRects(int ani, const ScreenRect& from, const ScreenRect& to) = 0;
};

void AnimateOpen(CaptionAnimation& window);   // from the point to the window
void AnimateClose(CaptionAnimation& window);  // from the window to the point
