// The primary screen's size and pixels per twip from the system's device context.
#include "host/screen/win32/screen_twips.h"

#include <windows.h>

#include "host/twips.h"

namespace screen {

namespace {

std::int32_t PixelsPerInch(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDefaultPixelsPerInch;
}

}  // namespace

std::int32_t PixelsPerInchY() { return PixelsPerInch(LOGPIXELSY); }
std::int32_t TwipsPerPixelX() { return TwipsPerPixelAt(PixelsPerInch(LOGPIXELSX)); }
std::int32_t TwipsPerPixelY() { return TwipsPerPixelAt(PixelsPerInch(LOGPIXELSY)); }
// The width follows the whole twips per pixel: 1920 pixels at 15 twips each give 28800.
std::int32_t ScreenWidthTwips() { return GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX(); }
std::int32_t ScreenHeightTwips() { return GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixelY(); }

}  // namespace screen
