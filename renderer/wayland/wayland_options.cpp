// velmora-wayland's command line (see wayland_options.h).
#include "renderer/wayland/wayland_options.h"

WaylandCommand parse_wayland_options(const std::vector<std::string>& args, SharedOptions& options,
                                     std::string& error) {
  error.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    switch (take_shared_option(option_name(args[i]), args, i, options, error)) {
      case OptionTaken::yes:
        break;
      case OptionTaken::help:
        return WaylandCommand::help;
      case OptionTaken::bad:
        return WaylandCommand::bad;
      case OptionTaken::no:
        error = "unknown option " + args[i];
        return WaylandCommand::bad;
    }
  }
  return WaylandCommand::run;
}

std::string wayland_usage() { return usage_text("velmora-wayland", {}); }
