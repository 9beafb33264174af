/*
 * Gives the screen's scale and its size in twips, 1440 to the inch, asking the system anew on each
 * call.
 */
#include "host/win32/screen_twips.h"

#include <windows.h>

namespace forms {

namespace {

std::int32_t PixelsPerInch(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

std::int32_t PixelsPerInchY() { return PixelsPerInch(LOGPIXELSY); }
// Whole twips only: 96 pixels per inch gives 15, 168 gives 8, not 8.57.
std::int32_t TwipsPerPixelX() { return 1440 / PixelsPerInch(LOGPIXELSX); }
std::int32_t TwipsPerPixelY() { return 1440 / PixelsPerInch(LOGPIXELSY); }
std::int32_t ScreenWidthTwips() { return GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX(); }
std::int32_t ScreenHeightTwips() { return GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixelY(); }

}  // namespace forms
