// Properties of rendered frames of the whole scene (off-screen, 60 frames per second): the lit,
// coloured cluster in the middle, stars around it, motion over a second, and repeatability.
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
    EXPECT_TRUE(still_run(1, frame, 60));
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

}  // namespace
