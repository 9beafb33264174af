// Where the renderer's window goes and where each monitor's picture is drawn in it. Pure and
// portable: the Windows shell feeds it the monitors the system reports, the X11 shell the heads of
// its root window.
#pragma once

#include <vector>

#include "renderer/scene.h"

// A rectangle in screen coordinates: x to the right, y downwards, as window systems count. A
// monitor left of or above the primary one has negative coordinates.
struct ScreenRect {
  int left = 0, top = 0;
  int width = 0, height = 0;
};

struct MonitorLayout {
  ScreenRect window;            // the one window
  std::vector<SceneView> views;  // one per monitor, in the window's OpenGL coordinates
};

// The monitors as the screensaver framework counts them, in the order given: one that lies wholly
// inside another (a mirror of the same picture at a lower resolution, or the same rectangle twice)
// is dropped, as are empty ones; monitors that only overlap keep their own.
std::vector<ScreenRect> distinct_monitors(const std::vector<ScreenRect>& monitors);

// Several distinct monitors: the window covers their bounding box and each monitor gets a view of its own
// rectangle and shape, in the order given. One monitor or none: the window is `single` and its one
// view covers it.
MonitorLayout lay_out_monitors(const std::vector<ScreenRect>& monitors, const ScreenRect& single);

// The views of a window at `window` (screen coordinates) that spans `heads`: one per distinct
// head, or with fewer than two a single view of the whole window in its own shape.
std::vector<SceneView> head_views(const ScreenRect& window, const std::vector<ScreenRect>& heads);

// One view per monitor inside a window at `window` (screen coordinates), each of the monitor's
// own shape; OpenGL counts rows from the window's bottom edge.
std::vector<SceneView> monitor_views(const ScreenRect& window,
                                     const std::vector<ScreenRect>& monitors);
