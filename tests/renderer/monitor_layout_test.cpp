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
