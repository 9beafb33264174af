// Twips (1/1440 inch) per screen pixel at a given resolution, as the host's windows count them: a
// whole number, 15 at 96 dots per inch. Never zero, so that dividing by it is safe: past 1440 dots
// per inch a pixel is smaller than a twip, and one twip a pixel is the nearest whole number.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kTwipsPerInch = 1440;
inline constexpr std::int32_t kDefaultPixelsPerInch = 96;

// `pixels_per_inch` as the system reports it; 0 or less when it could not be read.
constexpr std::int32_t TwipsPerPixelAt(std::int32_t pixels_per_inch) {
  if (pixels_per_inch <= 0) pixels_per_inch = kDefaultPixelsPerInch;
  const std::int32_t twips = kTwipsPerInch / pixels_per_inch;
  return twips > 0 ? twips : 1;
}
