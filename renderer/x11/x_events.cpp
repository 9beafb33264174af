// The events between frames, and the wait.
#include "renderer/x11/x_events.h"

#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include "renderer/shell/stop_signals.h"
#include "renderer/x11/x_errors.h"

namespace {

// Events queued for the program while it draws on a foreign window: only the heads' changes were
// asked for there, but every client is sent some unasked (MappingNotify when the pointer or
// keyboard mapping changes). They are read and dropped; left queued, they would keep the wait
// from ever waiting. True when the heads have changed.
bool drop_queued_events(Display* display, const Target& target) {
  bool heads_changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == target.heads_change_event || event.type == ConfigureNotify) {
      XRRUpdateConfiguration(&event);
      heads_changed = true;
    }
  }
  return heads_changed;
}


}  // namespace

// Events of the own window. Returns false once it should close.
bool handle_own_window_events(Display* display, Target& target, Framing& framing) {
  bool keep = true;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Escape || key == XK_q) keep = false;
        break;
      }
      case MappingNotify:  // keys are looked up afresh after a keyboard mapping change
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      case ConfigureNotify:
        follow_window_size(display, target, framing, event.xconfigure.width,
                           event.xconfigure.height, false);
        break;
      case DestroyNotify:
        target.destroyed = true;
        keep = false;
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == target.delete_message) keep = false;
        break;
      default:
        break;
    }
  }
  return keep;
}


// A foreign window is only looked at: gone, or resized.
bool follow_foreign_window(Display* display, const Target& target, Framing& framing) {
  XSync(display, False);  // errors of the last frame's drawing arrive now
  const bool heads_changed = drop_queued_events(display, target);
  int width = 0, height = 0;
  if (x_error_seen() || !window_size(display, target.window, width, height)) return false;
  follow_window_size(display, target, framing, width, height, heads_changed);
  return true;
}


// Waits up to `wait_us` for an X event or a stop signal.
void wait_for_events(Display* display, std::int64_t wait_us) {
  if (XPending(display) > 0 || stop_signal()) return;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
  timespec timeout = {static_cast<time_t>(wait_us / 1000000),
                      static_cast<long>(wait_us % 1000000) * 1000};
  ppoll(fds, 2, &timeout, nullptr);
  drain_stop_signal_fd();
}
