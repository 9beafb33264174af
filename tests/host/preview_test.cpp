// The preview branch: the parent handle from the argument string, and the window's geometry.
#include "host/preview.h"

#include <gtest/gtest.h>

#include "fake_host_platform.h"
#include "host/command_line.h"
#include "host/host_state.h"

namespace {

using Log = std::vector<std::string>;

// Blanks inside the number are skipped, reading stops at the first character that does not fit,
// and halves round to the even neighbour: 12.5 gives 12, 13.5 gives 14. Values from 2147483648 to
// 4294967295 wrap by 2^32, so 3000000000 becomes -1294967296. Anything outside 32 bits gives 0,
// and so does 4294967295.5, which rounds up to 2^32.
TEST(PreviewParentHandleTest, NumberFromTheFourthCharacter) {
  // More digits than a double's decimal exponent can span (about 308), so a parser that scales by
  // a power of ten per digit would overflow here.
  const std::string long_zeros(330, '0');
  struct Case {
    std::string arguments;
    std::int32_t handle;
  } cases[] = {
      {"/p 123", 123},     {"/p:123", 123},      {"/P 65748", 65748}, {"/p  1 2 3", 123},
      {"/p 12ab", 12},     {"/p 12.5", 12},      {"/p 13.5", 14},     {"/p -8", -8},
      {"/p", 0},           {"/p ", 0},           {"/p x1", 0},        {"/p 4294967296", 0},
      {"/p 2147483647", 2147483647},
      // Digits far down a long fraction stay a fraction.
      {"/p 0." + long_zeros + "123456", 0},
      {"/p 7." + long_zeros + "9", 7},
      {"/p 0.6" + long_zeros + "123456", 1},
      // The unsigned spelling of a 32-bit handle names that handle.
      {"/p 2147483648", -2147483647 - 1},
      {"/p 4294967295", -1},
      {"/p 3000000000", -1294967296},
      {"/p -2147483648", -2147483647 - 1},
      {"/p -2147483649", 0},
      {"/p 4294967295.5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewParentHandle(c.arguments), c.handle) << c.arguments;
}

// The window moves in twips and the image in pixels: 152 x 112 pixels at 15 twips give 2280 x
// 1680. A width of 3000 would need 45000 twips, above the signed 16-bit limit of 32767, and both
// widths become 0.
TEST(BuildPreviewTest, ChildOfTheParentAtItsSize) {
  struct Case {
    PixelRect parent;
    std::int32_t twips_per_pixel;
    const char* move;
    const char* image;
  } cases[] = {
      {{100, 50, 252, 162}, 15, "move 0,0 2280x1680", "image 0,0 152x112"},
      {{0, 0, 400, 300}, 15, "move 0,0 6000x4500", "image 0,0 400x300"},
      {{0, 0, 100, 80}, 12, "move 0,0 1200x960", "image 0,0 100x80"},
      {{0, 0, 3000, 112}, 15, "move 0,0 0x1680", "image 0,0 0x112"},  // width past 16 bits: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    ResetHostState();
    FakeHostPlatform fake;
    fake.parent_rect = c.parent;
    fake.twips_per_pixel = c.twips_per_pixel;
    BuildPreview(fake, "/p 777");
    // Style 46000000 is the fake's 06000000 with WS_CHILD (40000000) added. It has to be set
    // before the parent, and the window is shown last, once it has its place and size.
    const Log expected = {"GetWindowRect 777", "load preview window", "style 46000000", "parent 777",
                          c.move, c.image, "show preview window"};
    EXPECT_EQ(fake.log, expected);
    EXPECT_FALSE(fake.ended);
    EXPECT_EQ(ApiResult, 1);
  }
}

// A step that fails leaves a window nobody would end: the host ends instead, showing nothing.
TEST(BuildPreviewTest, EndsWhenTheWindowCannotBePlaced) {
  struct Case {
    const char* what;
    bool window_created;
    std::int32_t previous_parent;
    // The whole expected log, so a move or a show after the failed step would fail the case.
    Log log;
  } cases[] = {
      {"window not created", false, 1, {"GetWindowRect 777", "load preview window", "end"}},
      {"parent gone", true, 0,
       {"GetWindowRect 777", "load preview window", "style 46000000", "parent 777", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHostPlatform fake;
    fake.preview_window_created = c.window_created;
    fake.previous_parent = c.previous_parent;
    BuildPreview(fake, "/p 777");
    EXPECT_EQ(fake.log, c.log);
  }
}

// The rectangle is asked for first, so a dead handle ends the host before a preview window is
// loaded.
TEST(BuildPreviewTest, HandleThatNamesNoWindowEnds) {
  FakeHostPlatform fake;
  fake.parent_exists = false;
  BuildPreview(fake, "/p 99");
  EXPECT_EQ(fake.log, (Log{"GetWindowRect 99", "end"}));
}

// The answer of the post, 7 in the fake, must land in ApiResult.
TEST(BuildPreviewTest, UnloadPostsCloseToItself) {
  ResetHostState();
  FakeHostPlatform fake;
  PreviewUnload(fake);
  EXPECT_EQ(fake.log, Log{"post WM_CLOSE"});
  EXPECT_EQ(ApiResult, 7);
}

}  // namespace
