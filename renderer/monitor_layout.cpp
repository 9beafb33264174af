// Monitors and heads to the scene's views: mirrored monitors left out, the window over all of the
// rest, and one view of the whole scene for each monitor or head.
#include "renderer/monitor_layout.h"

#include <algorithm>

namespace {

// Touching edges count as inside, so two equal rectangles each lie inside the other;
// distinct_monitors needs same_rect to avoid dropping both.
bool lies_inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

bool same_rect(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

std::vector<ScreenRect> distinct_monitors(const std::vector<ScreenRect>& monitors) {
  std::vector<ScreenRect> kept;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const ScreenRect& m = monitors[i];
    bool dropped = m.width <= 0 || m.height <= 0;
    // Compares with every monitor, even ones already dropped. That loses nothing: whatever
    // contains a dropped monitor also contains what lay inside it.
    for (std::size_t j = 0; j < monitors.size() && !dropped; ++j) {
      if (j == i || !lies_inside(m, monitors[j])) continue;
      // Of two equal rectangles the first stays.
      dropped = !same_rect(m, monitors[j]) || j < i;
    }
    if (!dropped) kept.push_back(m);
  }
  return kept;
}

std::vector<SceneView> monitor_views(const ScreenRect& window,
                                     const std::vector<ScreenRect>& monitors) {
  std::vector<SceneView> views;
  for (const ScreenRect& m : monitors) {
    SceneView view = whole_window_view(m.width, m.height);
    view.x = m.left - window.left;
    // Flips the downward screen axis: the distance from the window's bottom edge up to the
    // monitor's. In a window 1080 high with top 0, a monitor 720 high at top 0 gets y = 1080 - 720
    // = 360.
    view.y = window.top + window.height - (m.top + m.height);
    views.push_back(view);
  }
  return views;
}

std::vector<SceneView> head_views(const ScreenRect& window, const std::vector<ScreenRect>& heads) {
  const std::vector<ScreenRect> distinct = distinct_monitors(heads);
  // Mirrored heads count once, so two equal heads still give one view of the whole window.
  if (distinct.size() < 2) return {whole_window_view(window.width, window.height)};
  return monitor_views(window, distinct);
}

MonitorLayout lay_out_monitors(const std::vector<ScreenRect>& all_monitors,
                               const ScreenRect& single) {
  const std::vector<ScreenRect> monitors = distinct_monitors(all_monitors);
  MonitorLayout layout;
  // The caller's rectangle is used even when one monitor remains, whatever that monitor's own
  // position and size.
  if (monitors.size() <= 1) {
    layout.window = single;
    layout.views.push_back(whole_window_view(single.width, single.height));
    return layout;
  }
  // Starting from a real monitor rather than 0 keeps the origin out of the box when no monitor
  // touches it. Monitors 1280 wide at -1280 and 1920 wide at 0 give left -1280, right 1920 and
  // width 3200, with views at x 0 and 1280.
  int left = monitors[0].left, top = monitors[0].top;
  int right = left + monitors[0].width, bottom = top + monitors[0].height;
  for (const ScreenRect& m : monitors) {
    left = std::min(left, m.left);
    top = std::min(top, m.top);
    right = std::max(right, m.left + m.width);
    bottom = std::max(bottom, m.top + m.height);
  }
  layout.window = {left, top, right - left, bottom - top};
  layout.views = monitor_views(layout.window, monitors);
  return layout;
}
