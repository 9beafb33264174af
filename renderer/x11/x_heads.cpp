// Xinerama's heads, RandR's news of their changes, and the views of the scene they give.
#include "renderer/x11/x_heads.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

// The heads of the screen as Xinerama reports them; none without Xinerama.
std::vector<ScreenRect> xinerama_heads(Display* display) {
  int event_base = 0, error_base = 0;
  if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display))
    return {};
  int count = 0;
  XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
  std::vector<ScreenRect> heads;
  for (int i = 0; i < count; ++i)
    heads.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
  if (screens) XFree(screens);
  return heads;
}

// On the whole root the heads can change while it runs (a monitor plugged in, mirrored, moved):
// RandR tells of a new screen configuration, and the server of a new set of monitors only by a
// ConfigureNotify of the root. Without RandR the heads stay as the server started.
void watch_heads(Display* display, Target& target) {
  int event_base = 0, error_base = 0;
  if (!target.whole_root || !XRRQueryExtension(display, &event_base, &error_base)) return;
  XRRSelectInput(display, target.window, RRScreenChangeNotifyMask);
  XSelectInput(display, target.window, StructureNotifyMask);
  target.heads_change_event = event_base + RRScreenChangeNotify;
}


// The views of the window at width x height: on the whole root one per distinct head, otherwise
// one view of the window in its current shape.
void frame_window(Display* display, const Target& target, Framing& framing, int width,
                  int height) {
  framing.width = width;
  framing.height = height;
  framing.views = target.whole_root ? head_views({0, 0, width, height}, xinerama_heads(display))
                                    : std::vector<SceneView>{whole_window_view(width, height)};
}

// A new window size, or new heads: the views are made again, each projection of its new shape.
void follow_window_size(Display* display, const Target& target, Framing& framing, int width,
                        int height, bool heads_changed) {
  if (width == framing.width && height == framing.height && !heads_changed) return;
  frame_window(display, target, framing, width, height);
}
