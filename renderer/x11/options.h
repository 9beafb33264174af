// The command line of the X11 program, in the X screensaver framework's conventions: the shared
// options of every native shell and the X-only ones, and the window sizes that follow from them.
// Knows nothing of X itself, so that it can be checked on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/monitor_layout.h"
#include "renderer/shell/shell_options.h"

enum class DrawTarget {
  own_window,  // -window, and the default: a window of the program's own
  root,        // -root: $XSCREENSAVER_WINDOW, or else the root window
  window_id,   // -window-id ID: a window another program made
};

// An X geometry for the own window: [WIDTHxHEIGHT][{+-}X{+-}Y]. An offset after '-' counts from
// the right or bottom edge of the screen.
struct Geometry {
  bool has_size = false;
  unsigned width = 0, height = 0;
  bool has_position = false;
  int x = 0, y = 0;
  bool x_from_right = false, y_from_bottom = false;
};

// The shared options (-delay, -fps) and the X-only ones.
struct Options : SharedOptions {
  DrawTarget target = DrawTarget::own_window;
  unsigned long window_id = 0;  // for DrawTarget::window_id
  std::string display;          // -display: the X server; empty for $DISPLAY
  Geometry geometry;            // -geometry: the own window's size and place
};

// Parses the arguments after the program name into `options`. Options take one or two leading
// dashes. On ParseResult::bad `error` says what was wrong; otherwise it is empty.
ParseResult parse_options(const std::vector<std::string>& args, Options& options,
                          std::string& error);

// A window id as X programs write it: decimal digits, or 0x (or 0X) and hexadecimal digits, and
// nothing else; X ids have 32 bits, so a larger number is refused rather than cut.
bool parse_window_id(const std::string& text, std::uint32_t& id);

// An X geometry as -geometry takes it (see Geometry); false unless the whole text is one.
bool parse_geometry(const std::string& text, Geometry& geometry);

// Where the own window goes on a screen of screen_width x screen_height made of `heads` (none: the
// screen is one): -geometry's size and place as given, offsets counted from the screen's edges.
// Without a size the default, 1024x768, shrunk with its 4:3 shape where the head it opens on less
// room for a panel and a title bar (a tenth of each side) cannot hold it; without a place the top
// left corner.
struct WindowPlace {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
};
WindowPlace own_window_place(const Geometry& geometry, int screen_width, int screen_height,
                             const std::vector<ScreenRect>& heads = {});

// The X-only options as the usage and the documents show them; the shared ones follow them.
const std::vector<OptionSpec>& x11_option_table();

// The usage text printed for -help (on standard output) and for a bad option (on standard error).
std::string x11_usage();
