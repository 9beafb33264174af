// The X error flag. Xlib calls its error handler with no state of ours, so the flag is the one
// static the handler sets.
#include "renderer/x11/x_errors.h"

#include <X11/Xlib.h>

namespace {

bool error_seen = false;

int on_x_error(Display*, XErrorEvent*) {
  error_seen = true;
  return 0;
}

}  // namespace

void watch_x_errors() { XSetErrorHandler(on_x_error); }

bool x_error_seen() { return error_seen; }

void forget_x_errors() { error_seen = false; }
