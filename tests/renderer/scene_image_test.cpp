// Properties of rendered frames of the whole scene (off-screen, 60 frames per second): the lit,
// coloured cluster in the middle, stars around it, motion over a second, and repeatability.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/renderer/scene_fixture.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Image {
  std::vector<std::uint8_t> rgba;  // bottom row first
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4]; }
};

int brightest(const std::uint8_t* p) { return std::max({p[0], p[1], p[2]}); }
int chroma(const std::uint8_t* p) { return brightest(p) - std::min({p[0], p[1], p[2]}); }

class SceneImage : public SceneFixture {
 protected:
  Image render(int frame) {
    start(kWidth, kHeight);
    EXPECT_TRUE(still_run(*still_, 1, frame, 60));
    return {context_->pixels()};
  }
};

TEST_F(SceneImage, CentreClusterIsLitAndColoured) {
  for (int frame : {1, 60, 600}) {
    SCOPED_TRACE(frame);
    const Image image = render(frame);
    // The spheres' outline fills about a third of the height around the centre.
    long sum = 0;
    int lit = 0, coloured = 0, n = 0;
    for (int y = kHeight / 2 - 30; y < kHeight / 2 + 30; ++y)
      for (int x = kWidth / 2 - 30; x < kWidth / 2 + 30; ++x, ++n) {
        const std::uint8_t* p = image.at(x, y);
        sum += brightest(p);
        lit += brightest(p) > 20;
        coloured += chroma(p) > 15;
      }
    EXPECT_GT(sum / n, 15);
    EXPECT_GT(lit, n / 2);
    EXPECT_GT(coloured, n / 10);
  }
}

TEST_F(SceneImage, StarsShowAwayFromTheCentre) {
  const Image image = render(60);
  // Outside the middle half of the picture: small bright points on black.
  int stars = 0, black = 0, n = 0;
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      if (std::abs(x - kWidth / 2) < kWidth / 4 && std::abs(y - kHeight / 2) < kHeight / 4) continue;
      ++n;
      const int v = brightest(image.at(x, y));
      black += v == 0;
      if (v > 40 && v >= brightest(image.at(x - 1, y)) && v >= brightest(image.at(x + 1, y)) &&
          v >= brightest(image.at(x, y - 1)) && v >= brightest(image.at(x, y + 1)))
        ++stars;
    }
  EXPECT_GT(stars, 10);
  EXPECT_GT(black, n * 8 / 10);  // the background stays black
}

TEST_F(SceneImage, FramesASecondApartDiffer) {
  const Image a = render(120);
  const Image b = render(180);
  int differing = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    differing += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
  EXPECT_GT(differing, kWidth * kHeight / 50);
}

TEST_F(SceneImage, SameFrameRenderedTwiceIsIdentical) {
  const Image a = render(90);
  const Image b = render(90);
  EXPECT_TRUE(a.rgba == b.rgba);
}

// Several monitors in one buffer: frames drawn into a 320x240 view and a 160x120 view beside it
// (raised 40 rows) show in each rectangle what the one-monitor renderer shows at that size, the
// same moment lit alike in both, and the second view's clear leaves the first alone.
std::vector<std::uint8_t> frames_into(int width, int height, const std::vector<SceneView>& views,
                                      int last_frame) {
  OffscreenContext context(width, height);
  EXPECT_TRUE(context.ok());
  SceneState scene;
  FrameClock clock;
  EXPECT_TRUE(scene_init(scene));
  for (int frame = 1; frame <= last_frame; ++frame)
    EXPECT_TRUE(frame_step(clock, scene, fixed_rate_ms(frame, 60), views.data(),
                           static_cast<int>(views.size())));
  glFinish();
  return context.pixels();
}

// Channels of `view`'s rectangle in `both` (kBothWidth wide) that differ from `alone` by more than
// `tolerance`.
constexpr int kBothWidth = 480;
int channels_off(const std::vector<std::uint8_t>& both, const std::vector<std::uint8_t>& alone,
                 const SceneView& view, int tolerance) {
  int count = 0;
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int a = both[((static_cast<std::size_t>(view.y + y) * kBothWidth) + view.x + x) * 4 + c];
        const int b = alone[(static_cast<std::size_t>(y) * view.width + x) * 4 + c];
        count += std::abs(a - b) > tolerance;
      }
  return count;
}

TEST(SceneViews, EachViewShowsTheWholeSceneOfItsOwnShape) {
  const SceneView left = whole_window_view(320, 240);
  SceneView right = whole_window_view(160, 120);
  right.x = 320;
  right.y = 40;
  // Mesa rasterises a picture placed elsewhere in a larger buffer a few levels apart here and
  // there (up to 4 seen); anything else (another shape, other lights) is far more.
  constexpr int kRasterNoise = 6;
  for (int frame : {1, 90}) {
    SCOPED_TRACE(frame);
    const std::vector<std::uint8_t> both = frames_into(kBothWidth, 240, {left, right}, frame);
    EXPECT_EQ(channels_off(both, frames_into(320, 240, {left}, frame), left, 0), 0);
    EXPECT_EQ(channels_off(both, frames_into(160, 120, {whole_window_view(160, 120)}, frame), right,
                           kRasterNoise),
              0);
  }
}

}  // namespace
