// Velmora.scr: the screensaver host. WinMain owns the host's state and its music, wires the
// platform, the settings dialog and the music together, and lets Main dispatch on the switch; the
// process then lives on the message loop of the window it loaded until that window ends it or goes.
#include <windows.h>

#include "host/host_state.h"
#include "host/music/music.h"
#include "host/music/win32/winmm_platform.h"
#include "host/run_mode.h"
#include "host/settings_dialog/win32/show_settings_dialog.h"
#include "host/startup.h"
#include "host/win32/windows_host_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HostState state;
  MusicModule music(WinmmMusicPlatform(), state);
  MusicModulePlayers players(music);
  WindowsHostPlatform platform(state, players,
                               [instance, &state] { ShowSettingsDialogModal(instance, state); });
  Main(platform, state);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
