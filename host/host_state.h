// The host's module state: plain values that live as long as the host process, zero or empty at
// start. Filled by LoadSettings, changed by the settings dialog, read by the run-mode window and the
// music players.
#pragma once

#include <cstdint>
#include <string>

extern std::int16_t BgmKind;      // music source: 0 none, 1 music CD, 2 MP3 or WAV file
extern std::int16_t RepeatTrack;  // CD track to repeat, 0 for none
extern std::string BgmFile;       // full path of the music file (system code page), empty for none
extern std::string BgmFolder;     // folder of BgmFile without trailing backslash, or the host's own
extern bool CdPollActive;         // true at the start of each CD poll, false once a poll fails

extern std::int32_t ApiResult;         // the last result of an operating-system or MCI call
extern std::int32_t SavedCursorCount;  // display count from hiding the cursor at a /s start
extern std::int16_t AnimPointX;        // pointer position when the settings dialog loads
extern std::int16_t AnimPointY;

// Puts every value back to its process-start state (for tests, which run many "processes" in one).
void ResetHostState();
