// The renderer's window and per-monitor views from the monitors' rectangles.
#include "renderer/monitor_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct View {
  int x, y, width, height;  // the projection's shape is the monitor's own
};

struct LayoutCase {
  std::string name;
  std::vector<ScreenRect> monitors;
  ScreenRect window;
  std::vector<View> views;
};

TEST(MonitorLayout, WindowCoversTheMonitorsAndEachGetsItsOwnView) {
  const ScreenRect settings_size{0, 0, 1024, 768};  // what the host wrote for the primary screen
  const LayoutCase cases[] = {
      {"one monitor: the settings' size, not the monitor's",
       {{0, 0, 1920, 1080}}, {0, 0, 1024, 768}, {{0, 0, 1024, 768}}},
      {"no monitor reported", {}, {0, 0, 1024, 768}, {{0, 0, 1024, 768}}},
      {"two side by side, the second shorter",
       {{0, 0, 1024, 768}, {1024, 0, 800, 600}},
       {0, 0, 1824, 768},
       {{0, 0, 1024, 768}, {1024, 168, 800, 600}}},
      {"one left of the primary",
       {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}},
       {-1280, 0, 3200, 1080},
       {{1280, 0, 1920, 1080}, {0, 56, 1280, 1024}}},
      {"one above the primary",
       {{0, 0, 1024, 768}, {0, -768, 1024, 768}},
       {0, -768, 1024, 1536},
       {{0, 0, 1024, 768}, {0, 768, 1024, 768}}},
      {"three of different sizes, one left of and above the primary",
       {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}, {1920, 480, 800, 600}},
       {-1280, -200, 4000, 1280},
       {{1280, 0, 1920, 1080}, {0, 256, 1280, 1024}, {3200, 0, 800, 600}}},
      {"mirrored: a projector at 640x480 cloning the laptop's 1024x768 is one monitor",
       {{0, 0, 1024, 768}, {0, 0, 640, 480}}, {0, 0, 1024, 768}, {{0, 0, 1024, 768}}},
      {"the same monitor reported twice, beside a second one",
       {{0, 0, 1024, 768}, {0, 0, 1024, 768}, {1024, 0, 800, 600}},
       {0, 0, 1824, 768},
       {{0, 0, 1024, 768}, {1024, 168, 800, 600}}},
      {"a small monitor inside a large one, away from its corner, beside a third",
       {{0, 0, 1920, 1080}, {100, 100, 800, 600}, {1920, 0, 1280, 1024}},
       {0, 0, 3200, 1080},
       {{0, 0, 1920, 1080}, {1920, 56, 1280, 1024}}},
      {"overlapping but neither inside the other: both keep their own views",
       {{0, 0, 1024, 768}, {512, 0, 1024, 768}},
       {0, 0, 1536, 768},
       {{0, 0, 1024, 768}, {512, 0, 1024, 768}}},
      {"an empty monitor is no monitor", {{0, 0, 1920, 1080}, {1920, 0, 0, 0}},
       {0, 0, 1024, 768}, {{0, 0, 1024, 768}}},
      // Rectangles as a process aware of each monitor's own DPI receives them: physical pixels,
      // so a monitor at 200 % beside one at 100 % is twice its size, and the origins of those
      // left of or above the primary are negative.
      {"per-monitor pixels: 4K at 200 % with a 1080p monitor at 100 % on its left, lower",
       {{0, 0, 3840, 2160}, {-1920, 540, 1920, 1080}},
       {-1920, 0, 5760, 2160},
       {{1920, 0, 3840, 2160}, {0, 540, 1920, 1080}}},
      {"per-monitor pixels: 1440p at 150 % with a 1080p at 100 % above-right and a 4K at 200 % "
       "left and above",
       {{0, 0, 2560, 1440}, {2560, -300, 1920, 1080}, {-3840, -1600, 3840, 2160}},
       {-3840, -1600, 8320, 3040},
       {{3840, 0, 2560, 1440}, {6400, 660, 1920, 1080}, {0, 880, 3840, 2160}}},
      {"per-monitor pixels: a 4K monitor cloned to a 1080p projector is one monitor",
       {{0, 0, 3840, 2160}, {0, 0, 1920, 1080}}, {0, 0, 1024, 768}, {{0, 0, 1024, 768}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MonitorLayout layout = lay_out_monitors(c.monitors, settings_size);
    EXPECT_EQ(layout.window.left, c.window.left);
    EXPECT_EQ(layout.window.top, c.window.top);
    EXPECT_EQ(layout.window.width, c.window.width);
    EXPECT_EQ(layout.window.height, c.window.height);
    ASSERT_EQ(layout.views.size(), c.views.size());
    for (std::size_t i = 0; i < c.views.size(); ++i) {
      SCOPED_TRACE(i);
      const SceneView& v = layout.views[i];
      EXPECT_EQ(v.x, c.views[i].x);
      EXPECT_EQ(v.y, c.views[i].y);
      EXPECT_EQ(v.width, c.views[i].width);
      EXPECT_EQ(v.height, c.views[i].height);
      EXPECT_EQ(v.shape_width, c.views[i].width);
      EXPECT_EQ(v.shape_height, c.views[i].height);
    }
  }
}

// velmora -root: the root window of the heads' size, or larger where the heads leave part of it
// dark; one view per distinct head, or one of the whole window.
TEST(MonitorLayout, HeadsOfARootWindowAsTheFrameworkSeesThem) {
  const ScreenRect root{0, 0, 1024, 768};
  const LayoutCase cases[] = {
      {"no head reported", {}, root, {{0, 0, 1024, 768}}},
      {"one head", {{0, 0, 1024, 768}}, root, {{0, 0, 1024, 768}}},
      {"mirrored heads at 0,0: one scene over the whole root, no second small one",
       {{0, 0, 1024, 768}, {0, 0, 640, 480}}, root, {{0, 0, 1024, 768}}},
      {"the small mirror listed first", {{0, 0, 640, 480}, {0, 0, 1024, 768}}, root,
       {{0, 0, 1024, 768}}},
      {"two heads side by side", {{0, 0, 512, 768}, {512, 0, 512, 600}}, root,
       {{0, 0, 512, 768}, {512, 168, 512, 600}}},
      {"overlapping heads keep their own views", {{0, 0, 640, 480}, {384, 288, 640, 480}}, root,
       {{0, 288, 640, 480}, {384, 0, 640, 480}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SceneView> views = head_views(c.window, c.monitors);
    ASSERT_EQ(views.size(), c.views.size());
    for (std::size_t i = 0; i < c.views.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(views[i].x, c.views[i].x);
      EXPECT_EQ(views[i].y, c.views[i].y);
      EXPECT_EQ(views[i].width, c.views[i].width);
      EXPECT_EQ(views[i].height, c.views[i].height);
      EXPECT_EQ(views[i].shape_width, c.views[i].width);
      EXPECT_EQ(views[i].shape_height, c.views[i].height);
    }
  }
}

// X11's root window is larger than its heads' bounding box when the heads leave part of it dark.
TEST(MonitorLayout, ViewsInsideALargerWindowCountRowsFromItsBottom) {
  const std::vector<SceneView> views =
      monitor_views({0, 0, 2000, 1000}, {{0, 0, 1024, 768}, {1024, 0, 800, 600}});
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].y, 232);
  EXPECT_EQ(views[1].x, 1024);
  EXPECT_EQ(views[1].y, 400);
}

}  // namespace
