#include "host/run_mode.h"

#include "host/command_line.h"
#include "host/host_state.h"
#include "host/host_texts.h"
#include "host/music/music.h"
#include "host/startup.h"

namespace {

class OrvaneBgmPlayers final : public MusicPlayers {
 public:
  void CdOpen() override { ::CdOpen(); }
  void CdPoll() override { ::CdPoll(); }
  void CdStop() override { ::CdStop(); }
  void Mp3Start() override { ::Mp3Start(); }
  void Mp3KeepPlaying() override { ::Mp3KeepPlaying(); }
  void Mp3Stop() override { ::Mp3Stop(); }
  void WavStart() override { ::WavStart(); }
  void WavStop() override { ::WavStop(); }
};

}  // namespace

MusicPlayers& OrvaneBgm() {
  static OrvaneBgmPlayers players;
  return players;
}

std::string MusicFileType(const std::string& path) {
  std::string type = path.size() > 3 ? path.substr(path.size() - 3) : path;
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return type;
}

std::int32_t OrvaneS::Interval(RunTimer timer) {
  switch (timer) {
    case RunTimer::Timer1: return kTimer1Interval;
    case RunTimer::Timer2: return kTimer2Interval;
    case RunTimer::Timer3: return kTimer3Interval;
  }
  return 0;
}

void OrvaneS::Load() {
  renderer_path_ = RendererPathIn(platform_.ProgramFolderUtf8());
  loaded_at_ = platform_.Milliseconds();
  // The renderer first, so that a slow music start does not hold it back.
  renderer_ = platform_.StartProcess(renderer_path_);

  if (BgmKind == 1) {
    music_.CdOpen();
    platform_.SetTimerEnabled(RunTimer::Timer2, true);
  }
  if (BgmKind == 2) {
    const std::string type = MusicFileType(BgmFile);
    if (type == "WAV") music_.WavStart();
    if (type == "MP3") {
      music_.Mp3Start();
      platform_.SetTimerEnabled(RunTimer::Timer1, true);
    }
  }
}

void OrvaneS::Timer1Tick() { music_.Mp3KeepPlaying(); }

void OrvaneS::Timer2Tick() {
  music_.CdPoll();
  platform_.SetTimerEnabled(RunTimer::Timer2, CdPollActive);
}

void OrvaneS::Timer3Tick() {
  if (platform_.TopLevelWindowExists(velmora::host_text::kRendererTitle)) {
    renderer_window_seen_ = true;
    return;
  }
  // A renderer that is still starting gets a grace period to open its window.
  if (!renderer_window_seen_ && renderer_ != 0 && !platform_.ProcessEnded(renderer_) &&
      platform_.Milliseconds() - loaded_at_ < kRendererStartGrace)
    return;
  platform_.SetTimerEnabled(RunTimer::Timer3, false);
  QueryUnload();
}

void OrvaneS::QueryUnload() {
  if (platform_.TimerEnabled(RunTimer::Timer2)) {
    platform_.SetTimerEnabled(RunTimer::Timer2, false);
    music_.CdStop();
  }
  if (BgmKind == 2) {
    const std::string type = MusicFileType(BgmFile);
    if (type == "WAV") music_.WavStop();
    if (type == "MP3") {
      platform_.SetTimerEnabled(RunTimer::Timer1, false);
      music_.Mp3Stop();
    }
  }
  if (SwitchLetter(platform_.CommandArguments()) == "S")
    SavedCursorCount = platform_.ShowCursor(SavedCursorCount);
  platform_.EndProgram();
}
