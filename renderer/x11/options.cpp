#include "renderer/x11/options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

const char kUsage[] =
    "usage: velmora [-window | -root | -window-id ID] [-delay MICROSECONDS] [-fps]\n"
    "  -window          draw in a window of its own (the default); Escape or q closes it\n"
    "  -root            draw on the window in $XSCREENSAVER_WINDOW, or else on the root window\n"
    "  -window-id ID    draw on the window ID (decimal, or hexadecimal after 0x)\n"
    "  -delay N         pause N microseconds after each frame (default 16667; 0: as fast as it can)\n"
    "  -fps             show the frames per second in the lower left corner\n"
    "  -help            show this text\n";

namespace {

// Whole text as an unsigned number in the given base, no sign, no blanks.
bool parse_unsigned(const std::string& text, int base, unsigned long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, base);
  if (errno != 0 || *end != '\0') return false;
  value = v;
  return true;
}

}  // namespace

bool parse_window_id(const std::string& text, unsigned long& id) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return parse_unsigned(text.substr(2), 16, id);
  return parse_unsigned(text, 10, id);
}

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error) {
  error.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    if (name.size() > 2 && name[0] == '-' && name[1] == '-') name.erase(0, 1);
    const bool has_value = i + 1 < args.size();
    if (name == "-window") {
      options.target = DrawTarget::own_window;
    } else if (name == "-root") {
      options.target = DrawTarget::root;
    } else if (name == "-window-id") {
      if (!has_value || !parse_window_id(args[i + 1], options.window_id) || options.window_id == 0) {
        error = "-window-id needs a window id";
        return false;
      }
      options.target = DrawTarget::window_id;
      ++i;
    } else if (name == "-delay") {
      unsigned long delay = 0;
      if (!has_value || !parse_unsigned(args[i + 1], 10, delay) || delay > LONG_MAX) {
        error = "-delay needs a number of microseconds";
        return false;
      }
      options.delay_us = static_cast<long>(delay);
      ++i;
    } else if (name == "-fps") {
      options.show_fps = true;
    } else if (name == "-help" || name == "-h") {
      return false;
    } else {
      error = "unknown option " + args[i];
      return false;
    }
  }
  return true;
}
