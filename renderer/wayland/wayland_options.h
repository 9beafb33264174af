// velmora-wayland's command line: the native shells' shared options (-delay, -fps, -help) and no
// others; the compositor comes from the environment.
#pragma once

#include <string>
#include <vector>

#include "renderer/shell/shell_options.h"

// Parses the arguments after the program name into `options`; on ParseResult::bad `error` says
// what was wrong.
ParseResult parse_wayland_options(const std::vector<std::string>& args, SharedOptions& options,
                                  std::string& error);

// The usage text printed for -help (on standard output) and for a bad option (on standard error).
std::string wayland_usage();
