#include "renderer/monitor_layout.h"

#include <algorithm>

std::vector<SceneView> monitor_views(const ScreenRect& window,
                                     const std::vector<ScreenRect>& monitors) {
  std::vector<SceneView> views;
  for (const ScreenRect& m : monitors) {
    SceneView view = whole_window_view(m.width, m.height);
    view.x = m.left - window.left;
    view.y = window.top + window.height - (m.top + m.height);
    views.push_back(view);
  }
  return views;
}

MonitorLayout lay_out_monitors(const std::vector<ScreenRect>& monitors, const ScreenRect& single) {
  MonitorLayout layout;
  if (monitors.size() <= 1) {
    layout.window = single;
    layout.views.push_back(whole_window_view(single.width, single.height));
    return layout;
  }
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
