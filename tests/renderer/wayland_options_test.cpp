// velmora-wayland's command line: the shared options taken with one dash or two, nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/wayland/wayland_options.h"

namespace {

// One row: the arguments and what the parser must leave behind. The options are compared for
// refused lines too, so "-fps -display :0" expects show_fps to stay true: what was read before the
// bad option is kept.
struct Case {
  std::vector<std::string> args;
  ParseResult command;
  long delay_us;
  bool show_fps;
  const char* error_part;  // what the error names, for a bad command line
};

TEST(WaylandOptions, TakesTheSharedOptionsAndRefusesEveryOther) {
  const Case cases[] = {
      {{}, ParseResult::run, 16667, false, ""},
      {{"-delay", "0", "--fps"}, ParseResult::run, 0, true, ""},
      {{"--delay", "99999999999"}, ParseResult::run, kLongestDelayUs, false, ""},
      {{"-help"}, ParseResult::help, 16667, false, ""},
      {{"-delay"}, ParseResult::bad, 16667, false, "-delay"},
      {{"-delay", "-5"}, ParseResult::bad, 16667, false, "-delay"},
      // The X11 program's own options mean nothing here.
      {{"-root"}, ParseResult::bad, 16667, false, "unknown option -root"},
      {{"-fps", "-display", ":0"}, ParseResult::bad, 16667, true, "unknown option -display"},
      {{"stray"}, ParseResult::bad, 16667, false, "unknown option stray"},
  };
  for (const Case& c : cases) {
    // New options for each row, so a row that sets no delay sees the default of 16667 and nothing
    // carries over from the row before.
    SharedOptions options;
    std::string error;
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(parse_wayland_options(c.args, options, error), c.command) << what;
    EXPECT_EQ(options.delay_us, c.delay_us) << what;
    EXPECT_EQ(options.show_fps, c.show_fps) << what;
    // An empty error_part is found at position 0 of whatever string error holds, so rows with ""
    // do not check the error text.
    EXPECT_NE(error.find(c.error_part), std::string::npos) << what << ": " << error;
  }
}

TEST(WaylandOptions, TheUsageNamesTheProgramAndTheSharedOptionsOnly) {
  const std::string usage = wayland_usage();
  // rfind with a start of 0 can match at the beginning alone, which makes this a test of the first
  // line.
  EXPECT_EQ(usage.rfind("usage: velmora-wayland [-delay MICROSECONDS] [-fps] [-help]\n", 0), 0u)
      << usage;
  EXPECT_EQ(usage.find("-root"), std::string::npos) << usage;
}

}  // namespace
