// The X11 program's command line: the framework's options with one or two dashes, window ids in
// decimal and hexadecimal within 32 bits, the longest pause, geometries, and every way an option
// can be wrong; where its own window goes on screens of every size, and which sizes the GL library
// is trusted to draw.
#include "renderer/x11/options.h"
#include "renderer/shell/gl_limits.h"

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
      {{"-window-id", "0xffffffff"}, DrawTarget::window_id, 0xffffffff, kDefault, false},
      {{"-window-id", "4294967295"}, DrawTarget::window_id, 4294967295, kDefault, false},
      {{"-window-id", "0x00000000050d"}, DrawTarget::window_id, 0x50d, kDefault, false},
      {{"-delay", "0"}, DrawTarget::own_window, 0, 0, false},
      {{"-root", "-delay", "20000", "-fps"}, DrawTarget::root, 0, 20000, true},
      {{"--root", "--delay", "16667"}, DrawTarget::root, 0, 16667, false},
      {{"-root", "-window"}, DrawTarget::own_window, 0, kDefault, false},  // the last one counts
      // The longest pause, and any longer one taken as it, however many digits it has.
      {{"-delay", "60000000"}, DrawTarget::own_window, 0, kLongestDelayUs, false},
      {{"-delay", "60000001"}, DrawTarget::own_window, 0, kLongestDelayUs, false},
      {{"-delay", "9223372036854775807"}, DrawTarget::own_window, 0, kLongestDelayUs, false},
      {{"-delay", "99999999999999999999999"}, DrawTarget::own_window, 0, kLongestDelayUs, false},
      // Options of the framework that change nothing of the above.
      {{"-display", ":7", "-visual", "default"}, DrawTarget::own_window, 0, kDefault, false},
      {{"--geometry", "640x480+10-20"}, DrawTarget::own_window, 0, kDefault, false},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Options options;
    std::string error = "untouched";
    ASSERT_EQ(parse_options(c.args, options, error), ParseResult::run);
    EXPECT_EQ(error, "");
    EXPECT_EQ(options.target, c.target);
    if (c.target == DrawTarget::window_id) {
      EXPECT_EQ(options.window_id, c.window_id);
    }
    EXPECT_EQ(options.delay_us, c.delay_us);
    EXPECT_EQ(options.show_fps, c.show_fps);
  }
}

TEST(X11Options, DisplayAndGeometryAreKept) {
  Options options;
  std::string error;
  ASSERT_EQ(parse_options({"--display", "other:3.1", "-geometry", "=300x200-0+15"}, options, error),
            ParseResult::run);
  EXPECT_EQ(options.display, "other:3.1");
  EXPECT_TRUE(options.geometry.has_size && options.geometry.has_position);
  EXPECT_EQ(options.geometry.width, 300u);
  EXPECT_EQ(options.geometry.height, 200u);
  EXPECT_EQ(options.geometry.x, 0);
  EXPECT_TRUE(options.geometry.x_from_right);
  EXPECT_EQ(options.geometry.y, 15);
  EXPECT_FALSE(options.geometry.y_from_bottom);
}

struct GeometryCase {
  const char* text;
  bool has_size, has_position;
  unsigned width, height;
  int x, y;
  bool x_from_right, y_from_bottom;
};

TEST(X11Options, Geometries) {
  const GeometryCase good[] = {
      {"640x480", true, false, 640, 480, 0, 0, false, false},
      {"640X480+0+0", true, true, 640, 480, 0, 0, false, false},
      {"+10+20", false, true, 0, 0, 10, 20, false, false},
      {"-5-7", false, true, 0, 0, 5, 7, true, true},
      {"=1x1-0+3", true, true, 1, 1, 0, 3, true, false},
      {"32767x32767-32767-32767", true, true, 32767, 32767, 32767, 32767, true, true},
  };
  for (const GeometryCase& c : good) {
    SCOPED_TRACE(c.text);
    Geometry g;
    ASSERT_TRUE(parse_geometry(c.text, g));
    EXPECT_EQ(g.has_size, c.has_size);
    EXPECT_EQ(g.has_position, c.has_position);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.x, c.x);
    EXPECT_EQ(g.y, c.y);
    EXPECT_EQ(g.x_from_right, c.x_from_right);
    EXPECT_EQ(g.y_from_bottom, c.y_from_bottom);
  }
  for (const char* text : {"", "=", "640", "640x", "x480", "0x480", "640x0", "640x480+10",
                           "640x480+10+", "640x480+10+20+30", "640x480 +0+0", " 640x480",
                           "640x480+-5+0", "99999999999x480", "32768x480",
                           "640x480+32768+0"}) {
    Geometry g;
    EXPECT_FALSE(parse_geometry(text, g)) << '"' << text << '"';
  }
}

struct PlaceCase {
  const char* geometry;  // nullptr: no -geometry
  int screen_width, screen_height;
  int x, y;
  unsigned width, height;
};

TEST(X11Options, OwnWindowFitsTheScreenUnlessGeometrySaysOtherwise) {
  const PlaceCase cases[] = {
      // The default size where the screen less room for a panel holds it...
      {nullptr, 1920, 1080, 0, 0, 1024, 768},
      {nullptr, 1280, 1024, 0, 0, 1024, 768},
      // ...otherwise as large as that room allows, still 4:3.
      {nullptr, 1280, 720, 0, 0, 864, 648},
      {nullptr, 1366, 768, 0, 0, 922, 692},
      {nullptr, 1024, 768, 0, 0, 922, 691},
      {nullptr, 800, 600, 0, 0, 720, 540},
      {nullptr, 600, 1024, 0, 0, 540, 405},  // a portrait screen: its width decides
      {nullptr, 1, 1, 0, 0, 1, 1},
      // A place alone: the fitted default there, an offset from the right or bottom counting it.
      {"-0-0", 800, 600, 80, 60, 720, 540},
      {"+10+20", 1280, 720, 10, 20, 864, 648},
      // -geometry's size wins, on the screen or beyond it.
      {"1024x768", 800, 600, 0, 0, 1024, 768},
      {"1024x768-0-0", 800, 600, -224, -168, 1024, 768},
      {"320x200+40+30", 1280, 720, 40, 30, 320, 200},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.geometry ? c.geometry : "no -geometry") + " on " +
                 std::to_string(c.screen_width) + "x" + std::to_string(c.screen_height));
    Geometry geometry;
    if (c.geometry) {
      ASSERT_TRUE(parse_geometry(c.geometry, geometry));
    }
    const WindowPlace place = own_window_place(geometry, c.screen_width, c.screen_height);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    EXPECT_EQ(place.width, c.width);
    EXPECT_EQ(place.height, c.height);
  }
}

// A screen of several heads: the head the window opens on gives the room, not the whole screen.
TEST(X11Options, OwnWindowFitsTheHeadItOpensOn) {
  // A 1280x720 laptop beside a 1920x1080 monitor, then the monitor first and the laptop right of it.
  const std::vector<ScreenRect> laptop_first = {{0, 0, 1280, 720}, {1280, 0, 1920, 1080}};
  const std::vector<ScreenRect> monitor_first = {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
  struct HeadCase {
    const char* geometry;
    const std::vector<ScreenRect>& heads;
    int x, y;
    unsigned width, height;
  };
  const HeadCase cases[] = {
      {nullptr, laptop_first, 0, 0, 864, 648},
      {"+1300+10", laptop_first, 1300, 10, 1024, 768},
      {nullptr, monitor_first, 0, 0, 1024, 768},
      {"+2000+0", monitor_first, 2000, 0, 864, 648},
      {"-0+0", monitor_first, 3200 - 864, 0, 864, 648},
      {"1024x768", laptop_first, 0, 0, 1024, 768},  // -geometry's size still wins
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.geometry ? c.geometry : "no -geometry");
    Geometry geometry;
    if (c.geometry) {
      ASSERT_TRUE(parse_geometry(c.geometry, geometry));
    }
    const WindowPlace place = own_window_place(geometry, 3200, 1080, c.heads);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    EXPECT_EQ(place.width, c.width);
    EXPECT_EQ(place.height, c.height);
  }
}

TEST(X11Options, SizesBeyondWhatTheGlLibraryDrawsAreRefusedInOneLine) {
  DrawLimits mesa;  // what Mesa's software renderer reports
  mesa.width = mesa.height = 16384;
  DrawLimits wide;  // a library whose viewport reaches X's largest window
  wide.width = wide.height = 32768;
  struct SizeCase {
    int width, height;
    const DrawLimits& limits;
    const char* refused;  // nullptr: drawn; otherwise what the message says
  };
  const SizeCase cases[] = {
      {1024, 768, mesa, nullptr},
      {16384, 16384, mesa, nullptr},
      {16384, 1, mesa, nullptr},
      {16385, 100, mesa, "a window of 16385x100 is more than OpenGL draws here: at most 16384x16384"},
      {100, 16385, mesa, "at most 16384x16384"},
      {32767, 32767, mesa, "a window of 32767x32767 is more than OpenGL draws here"},
      // A viewport as wide as X's windows still leaves buffers past 4 GiB.
      {32767, 32767, wide, "at most 32768x32768 and 268435456 pixels in all"},
      {32767, 8193, wide, "pixels in all"},
      {32767, 8192, wide, nullptr},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string problem = draw_size_problem(c.width, c.height, c.limits);
    if (!c.refused) {
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_NE(problem.find(c.refused), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
}

struct BadCase {
  std::vector<std::string> args;
  ParseResult result;
  const char* error_names;  // a word the error text carries; empty for -help
};

TEST(X11Options, HelpAndRefusedCommandLinesSayWhy) {
  const ParseResult help = ParseResult::help, bad = ParseResult::bad;
  const BadCase cases[] = {
      {{"-help"}, help, ""},
      {{"--help"}, help, ""},
      {{"-root", "-h"}, help, ""},
      {{"-bogus"}, bad, "-bogus"},
      {{"root"}, bad, "root"},
      {{"-window-id"}, bad, "-window-id"},
      {{"-window-id", ""}, bad, "-window-id"},
      {{"-window-id", "0x"}, bad, "-window-id"},
      {{"-window-id", "0xzz"}, bad, "-window-id"},
      {{"-window-id", "12ab"}, bad, "-window-id"},
      {{"-window-id", "-5"}, bad, "-window-id"},
      {{"-window-id", "+5"}, bad, "-window-id"},
      {{"-window-id", "0"}, bad, "-window-id"},
      {{"-window-id", "0x0"}, bad, "-window-id"},
      {{"-window-id", "0x0x50d"}, bad, "-window-id"},
      {{"-window-id", "\t0x50d"}, bad, "-window-id"},
      {{"-window-id", " 1293"}, bad, "-window-id"},
      {{"-window-id", "1293 "}, bad, "-window-id"},
      {{"-window-id", "0x50d\n"}, bad, "-window-id"},
      {{"-window-id", "x50d"}, bad, "-window-id"},
      {{"-window-id", "050d"}, bad, "-window-id"},
      {{"-window-id", "0x100000000"}, bad, "-window-id"},
      {{"-window-id", "0x10000050d"}, bad, "-window-id"},
      {{"-window-id", "4294967296"}, bad, "-window-id"},
      {{"-window-id", "0x10000000000000000"}, bad, "-window-id"},
      {{"-window-id", "18446744073709551617"}, bad, "-window-id"},
      {{"-delay"}, bad, "-delay"},
      {{"-delay", ""}, bad, "-delay"},
      {{"-delay", "fast"}, bad, "-delay"},
      {{"-delay", "-1"}, bad, "-delay"},
      {{"-delay", "+1"}, bad, "-delay"},
      {{"-delay", " 5"}, bad, "-delay"},
      {{"-delay", "5 "}, bad, "-delay"},
      {{"-delay", "0x10"}, bad, "-delay"},
      {{"-display"}, bad, "-display"},
      {{"-display", ""}, bad, "-display"},
      {{"-geometry"}, bad, "-geometry"},
      {{"-geometry", "big"}, bad, "-geometry"},
      {{"-visual"}, bad, "-visual"},
      {{"-visual", "truecolor"}, bad, "-visual"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Options options;
    std::string error;
    EXPECT_EQ(parse_options(c.args, options, error), c.result);
    if (*c.error_names) {
      EXPECT_NE(error.find(c.error_names), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

TEST(X11Options, UsageNamesEveryOption) {
  for (const char* name : {"-window ", "-root", "-window-id", "-delay", "-fps", "-display",
                           "-geometry", "-visual", "-help", "60000000"})
    EXPECT_NE(x11_usage().find(name), std::string::npos) << name;
}

}  // namespace
