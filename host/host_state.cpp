/*
 * Holds the host's settings and run state as variables at namespace scope; ResetHostState puts
 * each back to its initial zero, empty or false.
 */
#include "host/host_state.h"

std::int16_t BgmKind = 0;
std::int16_t RepeatTrack = 0;
std::string BgmFile;
std::string BgmFolder;
bool CdPollActive = false;

std::int32_t ApiResult = 0;
std::int32_t SavedCursorCount = 0;
std::int16_t AnimPointX = 0;
std::int16_t AnimPointY = 0;

void ResetHostState() {
  BgmKind = 0;
  RepeatTrack = 0;
  BgmFile.clear();
  BgmFolder.clear();
  CdPollActive = false;
  ApiResult = 0;
  SavedCursorCount = 0;
  AnimPointX = 0;
  AnimPointY = 0;
}
