// The settings dialog's pictures as the window shows them: the banner's frames as bitmaps.
#pragma once

#include <windows.h>

#include <vector>

#include "host/picture.h"
#include "host/settings_dialog/art_scale.h"

namespace settings_dialog_window {

// A 32-bit top-down DIB from a decoded picture.
HBITMAP BitmapOf(const Picture& picture);
// The banner's frames for the screen, from their pack in the resources: drawn for its scale, or
// else the largest drawn ones made to its size (art_scale.h); none when the pack cannot be read.
std::vector<HBITMAP> BannerFrames(HINSTANCE instance, const art_scale::BannerArt& art);

}  // namespace settings_dialog_window
