// The settings dialog's pictures as the window shows them: the screen scale the art is drawn
// for, and the banner's frames of a scale as bitmaps.
#pragma once

#include <windows.h>

#include <vector>

#include "host/picture.h"

namespace settings_dialog_window {

// A 32-bit top-down DIB from a decoded picture.
HBITMAP BitmapOf(const Picture& picture);
// The art's screen scale (0 to 3, dialog_resources.h) nearest to the screen's dots per inch, the
// lower of two equally near.
int ArtScaleFor(int dpi);
// The banner's frames drawn for a screen scale, from their pack in the resources; none when the
// pack cannot be read.
std::vector<HBITMAP> BannerFrames(HINSTANCE instance, int scale);

}  // namespace settings_dialog_window
