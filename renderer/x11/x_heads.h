// The heads (monitors) of the X screen and the views of the scene they give: one per head on the
// whole root, one of the whole window elsewhere; followed as the window or the heads change.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "renderer/monitor_layout.h"
#include "renderer/x11/x_window.h"

// The heads of the screen as Xinerama reports them; none without Xinerama.
std::vector<ScreenRect> xinerama_heads(Display* display);

// On the whole root the heads can change while it runs (a monitor plugged in, mirrored, moved):
// RandR tells of a new screen configuration, and the server of a new set of monitors only by a
// ConfigureNotify of the root. Without RandR the heads stay as the server started.
void watch_heads(Display* display, Target& target);

// The window's size and the views of the scene in it.
struct Framing {
  int width = 0, height = 0;
  std::vector<SceneView> views;
};

// The views of the window at width x height: on the whole root one per distinct head, otherwise
// one view of the window in its current shape.
void frame_window(Display* display, const Target& target, Framing& framing, int width,
                  int height);

// A new window size, or new heads: the views are made again, each projection of its new shape.
void follow_window_size(Display* display, const Target& target, Framing& framing, int width,
                        int height, bool heads_changed);
