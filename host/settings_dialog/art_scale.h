// Which of the dialog's drawn art a screen's dots per inch take: the art is drawn at 100, 125, 150
// and 200 % (96, 120, 144 and 192 dpi). The markers take the nearest drawing; the banner takes the
// drawing of its own scale where there is one and otherwise the largest, made to the banner's size
// at that scale, so that it fills its box at every scale.
#pragma once

namespace art_scale {

constexpr int kDrawnDpi[] = {96, 120, 144, 192};  // scale s of dialog_resources.h: kDrawnDpi[s]
constexpr int kScales = 4;

// The drawn scale nearest to the dpi, the lower of two equally near.
int NearestDrawnScale(int dpi);

// The banner at a dpi: the drawn scale to take and the size to show it at (120 x 50 pixels at
// 96 dpi, each grown with the dpi, halves up, as the art script draws its scales).
struct BannerArt {
  int scale = 0;
  int width = 0, height = 0;
};
BannerArt BannerArtFor(int dpi);

}  // namespace art_scale
