// The command line of the X11 program, in the X screensaver framework's conventions. Knows nothing
// of X itself, so that it can be checked on its own.
#pragma once

#include <string>
#include <vector>

enum class DrawTarget {
  own_window,  // -window, and the default: a window of the program's own
  root,        // -root: $XSCREENSAVER_WINDOW, or else the root window
  window_id,   // -window-id ID: a window another program made
};

struct Options {
  DrawTarget target = DrawTarget::own_window;
  unsigned long window_id = 0;  // for DrawTarget::window_id
  long delay_us = 16667;        // pause after each frame: at most about 60 frames per second
  bool show_fps = false;
};

// Parses the arguments after the program name into `options`. Returns false for -help and for any
// option it does not know or whose value is missing or malformed; `error` then says which (empty
// for -help). Options take one or two leading dashes.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);

// A window id as X programs write it: decimal, or hexadecimal after 0x. False unless the whole
// text is a number that fits.
bool parse_window_id(const std::string& text, unsigned long& id);

// The usage text printed for -help and for a bad option.
extern const char kUsage[];
