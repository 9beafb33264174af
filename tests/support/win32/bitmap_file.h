// A picture as the Windows test programs hand it to a test: a bottom-up 24-bit bitmap that a
// callback paints, saved as a .bmp file that the test opens.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace bitmap_file {

// Makes a width x height bitmap (its pixels zero until painted), has `paint` draw into a memory DC
// that holds it, and writes it to `path`. `painted` gets what paint returned. False when the file
// could not be written.
inline bool PaintAndSave(const std::wstring& path, int width, int height,
                         const std::function<BOOL(HDC)>& paint, BOOL* painted) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom row first, as the file stores it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  *painted = paint(memory);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD image_size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + image_size;
  info.bmiHeader.biSizeImage = image_size;
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  if (out != INVALID_HANDLE_VALUE) {
    DWORD n = 0;
    written = WriteFile(out, &file, sizeof file, &n, nullptr) &&
              WriteFile(out, &info.bmiHeader, sizeof(BITMAPINFOHEADER), &n, nullptr) &&
              WriteFile(out, bits, image_size, &n, nullptr);
    written = CloseHandle(out) && written;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

}  // namespace bitmap_file
