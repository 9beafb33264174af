// The settings dialog's pictures: the art's screen scale for the screen's dots per inch, and the
// banner's frames unpacked from the resources into bitmaps.
#include "host/settings_dialog/win32/dialog_art.h"

#include <cstdlib>
#include <cstring>

#include "host/settings_dialog/win32/dialog_resources.h"

namespace settings_dialog_window {

HBITMAP BitmapOf(const Picture& picture) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = picture.width;
  bi.bmiHeader.biHeight = -picture.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) memcpy(bits, picture.bgra.data(), picture.bgra.size());
  return bitmap;
}

// The art's screen scales (dialog_resources.h), as dots per inch.
constexpr int kArtDpi[] = {96, 120, 144, 192};

int ArtScaleFor(int dpi) {
  int best = 0;
  for (int s = 1; s < 4; ++s) {
    if (std::abs(kArtDpi[s] - dpi) < std::abs(kArtDpi[best] - dpi)) best = s;
  }
  return best;
}

std::vector<HBITMAP> BannerFrames(HINSTANCE instance, int scale) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDR_BANNER_FRAMES + scale),
                              reinterpret_cast<LPCWSTR>(RT_RCDATA));
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  std::vector<Picture> pictures;
  if (bytes) {
    DecodePictureFrames(static_cast<const std::uint8_t*>(bytes), SizeofResource(instance, found),
                        pictures);
  }
  std::vector<HBITMAP> frames;
  for (const Picture& picture : pictures) frames.push_back(BitmapOf(picture));
  return frames;
}

}  // namespace settings_dialog_window
