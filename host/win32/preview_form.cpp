// The preview window on Windows: a black child window that paints the decoded still at its natural
// size, clipped to the picture's place.
#include "host/win32/preview_form.h"

#include <algorithm>
#include <cstring>

#include "host/host_texts.h"
#include "host/picture.h"
#include "host/preview.h"
#include "host/settings_dialog/win32/dialog_resources.h"
#include "host/win32/host_resources.h"

// The still and the dialog's artwork share the program's one table of data resources.
static_assert(IDR_PREVIEW_STILL < IDR_BANNER_FRAMES ||
                  IDR_PREVIEW_STILL >= IDR_BANNER_FRAMES + IDR_BANNER_SCALES,
              "the preview still's number is also a banner pack's");

namespace {

// The still from the program's resources as a bitmap; null when it cannot be read.
HBITMAP LoadStill(int& width, int& height) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_PREVIEW_STILL),
                              reinterpret_cast<LPCWSTR>(RT_RCDATA));
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return nullptr;
  Picture picture;
  if (!DecodePicture(static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found),
                     picture))
    return nullptr;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  // Rows of 32-bit pixels need no padding, so one copy fills the bitmap: 152 x 112 pixels take
  // 68,096 bytes.
  std::memcpy(bits, picture.bgra.data(), picture.bgra.size());
  width = picture.width;
  height = picture.height;
  return bitmap;
}

}  // namespace

PreviewForm::~PreviewForm() {
  if (still_ != nullptr) DeleteObject(still_);
}

// A still that cannot be read does not fail the load; the window then stays black.
bool PreviewForm::Load() {
  still_ = LoadStill(still_width_, still_height_);
  return Create(velmora::host_text::kPreviewCaption, RGB(0, 0, 0));
}

void PreviewForm::PlaceImage(int left, int top, int width, int height) {
  image_ = {left, top, left + width, top + height};
  InvalidateRect(Handle(), nullptr, FALSE);
}

void PreviewForm::OnClose() {
  PreviewUnload(platform_, state_);
  DestroyWindow(Handle());
}

void PreviewForm::OnPaint(HDC dc) {
  if (still_ == nullptr) return;
  // Clips without stretching: a still 152 wide in a place 100 wide shows its left 100 columns.
  // Before PlaceImage the place is empty and nothing is drawn.
  const int width = std::min<int>(still_width_, image_.right - image_.left);
  const int height = std::min<int>(still_height_, image_.bottom - image_.top);
  if (width <= 0 || height <= 0) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, still_);
  BitBlt(dc, image_.left, image_.top, width, height, source, 0, 0, SRCCOPY);
  // The still has to leave the DC, since a bitmap that is selected into one cannot be deleted.
  SelectObject(source, old);
  DeleteDC(source);
}
