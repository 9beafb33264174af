// velmora-wayland's command line (see wayland_options.h).
#include "renderer/wayland/wayland_options.h"

// Ties the shared command-line parser and usage text to this program, adding no option of its own.
ParseResult parse_wayland_options(const std::vector<std::string>& args, SharedOptions& options,
                                  std::string& error) {
  return parse_command_line(args, options, error);
}

std::string wayland_usage() { return usage_text("velmora-wayland", {}); }
