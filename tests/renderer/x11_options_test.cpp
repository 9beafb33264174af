// The X11 program's command line: the framework's options with one or two dashes, window ids in
// decimal and hexadecimal, and every way an option can be wrong.
#include "renderer/x11/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct GoodCase {
  std::vector<std::string> args;
  DrawTarget target;
  unsigned long window_id;
  long delay_us;
  bool show_fps;
};

TEST(X11Options, AcceptedCommandLines) {
  const long kDefault = Options().delay_us;
  const GoodCase cases[] = {
      {{}, DrawTarget::own_window, 0, kDefault, false},
      {{"-window"}, DrawTarget::own_window, 0, kDefault, false},
      {{"-root"}, DrawTarget::root, 0, kDefault, false},
      {{"--root", "--fps"}, DrawTarget::root, 0, kDefault, true},
      {{"-window-id", "0x1c00007"}, DrawTarget::window_id, 0x1c00007, kDefault, false},
      {{"-window-id", "0X1C00007"}, DrawTarget::window_id, 0x1c00007, kDefault, false},
      {{"-window-id", "29360135"}, DrawTarget::window_id, 29360135, kDefault, false},
      {{"-delay", "0"}, DrawTarget::own_window, 0, 0, false},
      {{"-root", "-delay", "20000", "-fps"}, DrawTarget::root, 0, 20000, true},
      {{"-root", "-window"}, DrawTarget::own_window, 0, kDefault, false},  // the last one counts
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Options options;
    std::string error = "untouched";
    ASSERT_TRUE(parse_options(c.args, options, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(options.target, c.target);
    if (c.target == DrawTarget::window_id) {
      EXPECT_EQ(options.window_id, c.window_id);
    }
    EXPECT_EQ(options.delay_us, c.delay_us);
    EXPECT_EQ(options.show_fps, c.show_fps);
  }
}

struct BadCase {
  std::vector<std::string> args;
  const char* error_names;  // a word the error text carries; empty for -help
};

TEST(X11Options, RefusedCommandLinesSayWhy) {
  const BadCase cases[] = {
      {{"-help"}, ""},
      {{"--help"}, ""},
      {{"-root", "-h"}, ""},
      {{"-bogus"}, "-bogus"},
      {{"root"}, "root"},
      {{"-window-id"}, "-window-id"},
      {{"-window-id", "0x"}, "-window-id"},
      {{"-window-id", "0xzz"}, "-window-id"},
      {{"-window-id", "12ab"}, "-window-id"},
      {{"-window-id", "-5"}, "-window-id"},
      {{"-window-id", "0"}, "-window-id"},
      {{"-window-id", "0x10000000000000000"}, "-window-id"},
      {{"-delay"}, "-delay"},
      {{"-delay", "fast"}, "-delay"},
      {{"-delay", "-1"}, "-delay"},
      {{"-delay", " 5"}, "-delay"},
      {{"-delay", "5 "}, "-delay"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Options options;
    std::string error;
    EXPECT_FALSE(parse_options(c.args, options, error));
    if (*c.error_names) {
      EXPECT_NE(error.find(c.error_names), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

TEST(X11Options, UsageNamesEveryOption) {
  for (const char* name : {"-window ", "-root", "-window-id", "-delay", "-fps", "-help"})
    EXPECT_NE(std::string(kUsage).find(name), std::string::npos) << name;
}

}  // namespace
