// The run-mode supervisor: its load starts the renderer and the chosen music, its three ticks keep
// the music going and watch for the renderer's window, and its close query stops it all.
#include "host/run_mode.h"

#include "common/window_titles.h"
#include "host/command_line.h"
#include "host/startup.h"

std::string MusicFileType(const std::string& path) {
  // A path of three characters or fewer is taken whole. The dot is not looked for: "song.mp3"
  // gives "MP3", and "song.jpeg" gives "PEG".
  std::string type = path.size() > 3 ? path.substr(path.size() - 3) : path;
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return type;
}

std::int32_t RunModeSupervisor::Interval(RunTimer timer) {
  switch (timer) {
    case RunTimer::Mp3KeepAlive: return kMp3KeepAliveInterval;
    case RunTimer::CdPoll: return kCdPollInterval;
    case RunTimer::RendererWatch: return kRendererWatchInterval;
  }
  return 0;
}

void RunModeSupervisor::Load() {
  renderer_path_ = RendererPathIn(platform_.ProgramFolderUtf8());
  loaded_at_ = platform_.Milliseconds();
  // The renderer first, so that a slow music start does not hold it back.
  renderer_ = platform_.StartProcess(renderer_path_);

  if (state_.BgmKind == 1) {
    music_.CdOpen();
    platform_.SetTimerEnabled(RunTimer::CdPoll, true);
  }
  if (state_.BgmKind == 2) {
    const std::string type = MusicFileType(state_.BgmFile);
    if (type == "WAV") music_.WavStart();
    if (type == "MP3") {
      music_.Mp3Start();
      platform_.SetTimerEnabled(RunTimer::Mp3KeepAlive, true);
    }
  }
}

void RunModeSupervisor::Mp3KeepAliveTick() { music_.Mp3KeepPlaying(); }

void RunModeSupervisor::CdPollTick() {
  music_.CdPoll();
  platform_.SetTimerEnabled(RunTimer::CdPoll, state_.CdPollActive);
}

void RunModeSupervisor::RendererWatchTick() {
  if (platform_.TopLevelWindowExists(velmora::kRendererWindowTitle)) {
    renderer_window_seen_ = true;
    return;
  }
  // A renderer that is still starting gets a grace period to open its window.
  if (!renderer_window_seen_ && renderer_ != 0 && !platform_.ProcessEnded(renderer_) &&
      platform_.Milliseconds() - loaded_at_ < kRendererStartGrace)
    return;
  platform_.SetTimerEnabled(RunTimer::RendererWatch, false);
  QueryUnload();
}

void RunModeSupervisor::QueryUnload() {
  if (platform_.TimerEnabled(RunTimer::CdPoll)) {
    platform_.SetTimerEnabled(RunTimer::CdPoll, false);
    music_.CdStop();
  }
  if (state_.BgmKind == 2) {
    const std::string type = MusicFileType(state_.BgmFile);
    if (type == "WAV") music_.WavStop();
    if (type == "MP3") {
      platform_.SetTimerEnabled(RunTimer::Mp3KeepAlive, false);
      music_.Mp3Stop();
    }
  }
  if (SwitchLetter(platform_.CommandArguments()) == "S")
    state_.SavedCursorCount = platform_.ShowCursor(state_.SavedCursorCount);
  platform_.EndProgram();
}
