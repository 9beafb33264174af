// The primary screen in twips (1/1440 inch), as the host's windows measure it: a whole number of
// twips per pixel (15 at 96 dots per inch) and the screen's size in twips.
#pragma once

#include <cstdint>

namespace screen {

std::int32_t PixelsPerInchY();  // the screen's dots per inch vertically, 96 when it cannot be read
std::int32_t TwipsPerPixelX();
std::int32_t TwipsPerPixelY();
std::int32_t ScreenWidthTwips();
std::int32_t ScreenHeightTwips();

}  // namespace screen
