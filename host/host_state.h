// The host's state for one run of the program: plain values, zero or empty at start. WinMain owns
// the one object and hands it to the code that reads or changes it; a test makes a fresh one.
// Filled by LoadSettings, changed by the settings dialog, read by the run-mode window and the
// music players.
#pragma once

#include <cstdint>
#include <string>

struct HostState {
  std::int16_t BgmKind = 0;      // music source: 0 none, 1 music CD, 2 MP3 or WAV file
  std::int16_t RepeatTrack = 0;  // CD track to repeat, 0 for none
  std::string BgmFile;           // full path of the music file (system code page), empty for none
  std::string BgmFolder;         // folder of BgmFile without trailing backslash, or the host's own
  bool CdPollActive = false;     // true at the start of each CD poll, false once a poll fails

  std::int32_t ApiResult = 0;         // the last result of an operating-system or MCI call
  std::int32_t SavedCursorCount = 0;  // display count from hiding the cursor at a /s start
  std::int16_t AnimPointX = 0;        // pointer position when the settings dialog loads
  std::int16_t AnimPointY = 0;
};
