// Which drawn art a screen's dpi takes (art_scale.h).
#include "host/settings_dialog/art_scale.h"

#include <cstdlib>

namespace art_scale {

namespace {

constexpr int kBannerWidth = 120, kBannerHeight = 50;  // at 96 dpi

// length * dpi / 96, halves up.
int Scaled(int length, int dpi) { return (2 * length * dpi + 96) / 192; }

}  // namespace

int NearestDrawnScale(int dpi) {
  int best = 0;
  for (int s = 1; s < kScales; ++s) {
    if (std::abs(kDrawnDpi[s] - dpi) < std::abs(kDrawnDpi[best] - dpi)) best = s;
  }
  return best;
}

BannerArt BannerArtFor(int dpi) {
  BannerArt art;
  art.scale = kScales - 1;
  for (int s = 0; s < kScales; ++s) {
    if (kDrawnDpi[s] == dpi) art.scale = s;
  }
  art.width = Scaled(kBannerWidth, dpi);
  art.height = Scaled(kBannerHeight, dpi);
  return art;
}

}  // namespace art_scale
