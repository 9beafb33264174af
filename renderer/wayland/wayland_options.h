// velmora-wayland's command line: the native shells' shared options (-delay, -fps, -help) and no
// others; the compositor comes from the environment.
#pragma once

#include <string>
#include <vector>

#include "renderer/shell/shell_options.h"

enum class WaylandCommand {
  run,   // the options are good
  help,  // -help: print the usage and end with status 0
  bad,   // an unknown option, or a value missing or malformed: `error` says which
};

// Parses the arguments after the program name into `options`; on WaylandCommand::bad `error`
// says what was wrong.
WaylandCommand parse_wayland_options(const std::vector<std::string>& args, SharedOptions& options,
                                     std::string& error);

// The usage text printed for -help (on standard output) and for a bad option (on standard error).
std::string wayland_usage();
