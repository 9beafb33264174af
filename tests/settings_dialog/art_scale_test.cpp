// Which drawn art each screen dpi takes: the banner its own scale's drawing where there is one and
// the largest otherwise, always at the scale's size; the markers the nearest drawing.
#include <gtest/gtest.h>

#include "host/settings_dialog/art_scale.h"

namespace {

TEST(ArtScale, TheBannerHasItsScalesSizeAtEveryDpi) {
  const struct {
    int dpi, scale, width, height;
  } cases[] = {
      {96, 0, 120, 50},   {120, 1, 150, 63},  {144, 2, 180, 75},  {192, 3, 240, 100},
      {108, 3, 135, 56},  {168, 3, 210, 88},  {240, 3, 300, 125}, {288, 3, 360, 150},
  };
  for (const auto& c : cases) {
    const art_scale::BannerArt art = art_scale::BannerArtFor(c.dpi);
    EXPECT_EQ(art.scale, c.scale) << c.dpi << " dpi";
    EXPECT_EQ(art.width, c.width) << c.dpi << " dpi";
    EXPECT_EQ(art.height, c.height) << c.dpi << " dpi";
  }
}

TEST(ArtScale, TheMarkersTakeTheNearestDrawingTheLowerOfTwoAsNear) {
  const struct {
    int dpi, scale;
  } cases[] = {{72, 0}, {96, 0}, {108, 0}, {109, 1}, {144, 2}, {168, 2}, {169, 3}, {288, 3}};
  for (const auto& c : cases) EXPECT_EQ(art_scale::NearestDrawnScale(c.dpi), c.scale) << c.dpi;
}

}  // namespace
