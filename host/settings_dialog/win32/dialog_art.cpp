// The settings dialog's pictures: the banner's frames unpacked from the resources into bitmaps of
// the screen's size.
#include "host/settings_dialog/win32/dialog_art.h"

#include <cstring>

#include "host/settings_dialog/win32/dialog_resources.h"

namespace settings_dialog_window {

// Turns the banner pack of the requested scale into one bitmap per frame: the pack is decoded to
// pictures, each is resized to the size in art, and BitmapOf copies it into a DIB section of its
// own. The caller owns the bitmaps and frees them with DeleteObject.
HBITMAP BitmapOf(const Picture& picture) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = picture.width;
  // A negative height makes the rows run top-down, and 32-bit rows have no padding, so one memcpy
  // fills the bitmap.
  bi.bmiHeader.biHeight = -picture.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) memcpy(bits, picture.bgra.data(), picture.bgra.size());
  return bitmap;
}

std::vector<HBITMAP> BannerFrames(HINSTANCE instance, const art_scale::BannerArt& art) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDR_BANNER_FRAMES + art.scale),
                              reinterpret_cast<LPCWSTR>(RT_RCDATA));
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  std::vector<Picture> pictures;
  if (bytes) {
    DecodePictureFrames(static_cast<const std::uint8_t*>(bytes), SizeofResource(instance, found),
                        pictures);
  }
  std::vector<HBITMAP> frames;
  // A failed bitmap stays in the list as null, keeping later frames at their index.
  for (const Picture& picture : pictures) {
    frames.push_back(BitmapOf(ResizePicture(picture, art.width, art.height)));
  }
  return frames;
}

}  // namespace settings_dialog_window
