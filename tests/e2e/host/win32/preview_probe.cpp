// Builds the host's preview inside a parent window of its own process and has the preview paint
// itself into a bitmap (PrintWindow), which another process cannot get under Wine.
//   preview_probe W H OUT.bmp   parent with a W x H client area; prints the preview's geometry
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_state.h"
#include "host/music/music.h"
#include "host/music/win32/winmm_platform.h"
#include "host/preview.h"
#include "host/run_mode.h"
#include "host/win32/windows_host_platform.h"

namespace {

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool SaveBmp(const char* path, HWND window, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom row first, as the file stores it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all = {0, 0, width, height};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const BOOL printed = PrintWindow(window, memory, 0);
  GdiFlush();
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + stride * height;
  bool ok = false;
  if (std::FILE* out = std::fopen(path, "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    std::fwrite(bits, 1, static_cast<size_t>(stride) * height, out);
    ok = std::fclose(out) == 0;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok && printed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: preview_probe W H OUT.bmp\n");
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"PreviewProbeParent";
  RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, wc.lpszClassName, L"probe parent", WS_POPUP | WS_VISIBLE, 40,
                                40, width, height, nullptr, nullptr, wc.hInstance, nullptr);
  Pump();

  HostState state;
  MusicModule music(WinmmMusicPlatform(), state);
  MusicModulePlayers players(music);
  WindowsHostPlatform platform(state, players, [] {});
  const std::string arguments =
      "/p " + std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(parent)));
  BuildPreview(platform, state, arguments);
  Pump();
  HWND preview = platform.PreviewHandle();
  if (preview == nullptr) {
    std::fprintf(stderr, "no preview window\n");
    return 1;
  }
  RECT rect;
  GetClientRect(preview, &rect);
  std::printf("{\"child\": %d, \"width\": %ld, \"height\": %ld}\n",
              IsChild(parent, preview) ? 1 : 0, rect.right, rect.bottom);
  const bool saved = SaveBmp(argv[3], preview, width, height);
  std::fflush(stdout);
  return saved ? 0 : 1;
}
