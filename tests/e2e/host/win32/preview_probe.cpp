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
#include "tests/support/win32/bitmap_file.h"

namespace {

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The window painted by itself (PrintWindow) over white, saved as a .bmp file.
bool SaveBmp(const char* path, HWND window, int width, int height) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length - 1 : 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
  BOOL printed = FALSE;
  const bool saved = bitmap_file::PaintAndSave(wide, width, height, [&](HDC memory) {
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return PrintWindow(window, memory, 0);
  }, &printed);
  return saved && printed;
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
