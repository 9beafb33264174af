// Velmora.scr: the screensaver host. Main dispatches on the switch; the process then lives on the
// message loop of the window it loaded until that window ends it or goes.
#include <windows.h>

#include "host/music/music_platform.h"
#include "host/music/win32/winmm_platform.h"
#include "host/startup.h"
#include "host/win32/windows_host_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SetMusicPlatform(&WinmmMusicPlatform());
  static WindowsHostPlatform platform;
  Main(platform);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
