#include "host/settings_dialog/animation.h"

#include "host/host_state.h"

namespace {

ScreenRect PointRect() {
  ScreenRect r;
  r.left = r.right = AnimPointX;
  r.top = r.bottom = AnimPointY;
  return r;
}

}  // namespace

void AnimateOpen(CaptionAnimation& window) {
  const ScreenRect from = PointRect();
  const ScreenRect to = window.GetWindowRect();
  window.DrawAnimatedRects(IDANI_CAPTION_VALUE, from, to);
}

void AnimateClose(CaptionAnimation& window) {
  const ScreenRect from = window.GetWindowRect();
  const ScreenRect to = PointRect();
  window.DrawAnimatedRects(IDANI_CAPTION_VALUE, from, to);
}
