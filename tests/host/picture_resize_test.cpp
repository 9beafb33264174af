// Pictures made to another size: the same at their own size, one colour stays that colour, a
// shrunk sky keeps its mean and each of its one-pixel stars, a grown ramp stays a ramp between its
// ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/picture.h"

namespace {

// Builds small pictures from a formula and checks what ResizePicture makes of them. Filled writes
// rows from y = 0, four bytes a pixel in BGRA order: the value, 255 minus it, 40 and full alpha,
// so 77 gives 77, 178, 40, 255. The formula is a plain function pointer, so a lambda passed here
// cannot capture. Most checks then read the blue byte alone.
Picture Filled(int width, int height, std::uint8_t (*value)(int x, int y)) {
  Picture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = value(x, y);
      p.bgra.insert(p.bgra.end(), {v, std::uint8_t(255 - v), 40, 255});
    }
  }
  return p;
}

// Blue is byte 0 of a pixel. The index is not checked, so x and y must lie inside the picture.
std::uint8_t Blue(const Picture& p, int x, int y) { return p.bgra[(y * p.width + x) * 4]; }

TEST(ResizePicture, KeepsItsOwnSizeAndOneColour) {
  // The sum reaches 338 and wraps to 82 in a byte; the sharp step from 255 to 0 would betray any
  // smoothing at the same size.
  const Picture frame = Filled(240, 100, [](int x, int y) { return std::uint8_t(x + y); });
  EXPECT_EQ(ResizePicture(frame, 240, 100).bgra, frame.bgra);
  const Picture solid = Filled(240, 100, [](int, int) { return std::uint8_t(77); });
  for (const auto& [w, h] : {std::pair{210, 88}, {300, 125}, {360, 150}, {1, 1}}) {
    const Picture out = ResizePicture(solid, w, h);
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    EXPECT_EQ(out.bgra, Filled(w, h, [](int, int) { return std::uint8_t(77); }).bgra) << w;
  }
}

TEST(ResizePicture, ShrinkingKeepsTheMeanAndEveryOnePixelStar) {
  // A dark field with stars one pixel wide, as the banner's sky at 200 %.
  const Picture sky = Filled(240, 100, [](int x, int y) {
    return std::uint8_t((x == 20 && y == 10) || (x == 121 && y == 57) || (x == 239 && y == 99) ? 255 : 10);
  });
  const Picture out = ResizePicture(sky, 210, 88);
  double total = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) total += Blue(out, x, y);
  }
  // The source mean is (10 * 23997 + 765) / 24000, about 10.03.
  EXPECT_NEAR(total / (210 * 88), (10 * (240 * 100 - 3) + 3 * 255) / (240.0 * 100), 0.5);
  for (const auto& [sx, sy] : {std::pair{20, 10}, {121, 57}, {239, 99}}) {
    // Whole-number scaling sends the star at 121, 57 to 105, 50. Its light may land one pixel off,
    // hence the search of the neighbours.
    const int x = sx * 210 / 240, y = sy * 88 / 100;
    int brightest = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // The star at 239, 99 maps to 209, 87, the last pixel, so its neighbours must be clamped.
        const int px = std::clamp(x + dx, 0, 209), py = std::clamp(y + dy, 0, 87);
        brightest = std::max<int>(brightest, Blue(out, px, py));
      }
    }
    EXPECT_GE(brightest, 60) << "the star at " << sx << ", " << sy;
  }
}

TEST(ResizePicture, GrowingKeepsARampBetweenItsEnds) {
  const Picture ramp = Filled(240, 1, [](int x, int) { return std::uint8_t(x); });
  const Picture out = ResizePicture(ramp, 360, 1);
  EXPECT_LE(Blue(out, 0, 0), 1);
  // The ramp ends at 239, so one step of rounding is allowed.
  EXPECT_GE(Blue(out, 359, 0), 238);
  for (int x = 1; x < 360; ++x) EXPECT_GE(Blue(out, x, 0), Blue(out, x - 1, 0)) << x;
}

TEST(ResizePicture, NoSizeGivesNoPicture) {
  const Picture p = Filled(4, 4, [](int, int) { return std::uint8_t(9); });
  for (const auto& [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 3}}) {
    EXPECT_TRUE(ResizePicture(p, w, h).bgra.empty()) << w << " x " << h;
  }
  // An empty source must give an empty result even for a valid size.
  EXPECT_TRUE(ResizePicture(Picture{}, 3, 3).bgra.empty());
}

}  // namespace
