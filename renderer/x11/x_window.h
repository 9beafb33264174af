// The window velmora draws on: a window of its own, with what window managers read of it, or
// someone else's (the framework's, the root, any window by id), only looked at.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

#include "renderer/x11/options.h"

// The window drawn on, and whether it is the program's own.
struct Target {
  Window window = 0;
  bool own = false;
  XVisualInfo* visual = nullptr;
  Atom delete_message = 0;
  bool whole_root = false;  // the root window itself, which may span several heads
  int heads_change_event = -1;  // RandR's screen change event, when asked for on the root
  bool destroyed = false;       // the own window, destroyed by someone else while it ran
};

// Opens the own window where -geometry and the screen's heads say, on a double-buffered RGBA
// visual with a depth buffer, and maps it. False when the server offers no such visual.
bool open_own_window(Display* display, const Geometry& geometry, char** argv, int argc,
                     Target& target);

// Someone else's window: only its visual is looked at; nothing of it is changed and no input is
// selected on it (on the whole root only the changes of its heads, see watch_heads).
bool use_foreign_window(Display* display, Window window, Target& target, std::string& problem);

// The window's current size; false once it is gone.
bool window_size(Display* display, Window window, int& width, int& height);
