// The run-mode window: hidden, titled "Orvane_Main". Its load handler starts the renderer
// and the music; three timers keep the music going and watch for the renderer's window; the
// close-query handler stops the music, gives the cursor back and ends the host.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_platform.h"

inline constexpr std::int32_t kMp3KeepAliveInterval = 1000;
inline constexpr std::int32_t kCdPollInterval = 200;
inline constexpr std::int32_t kRendererWatchInterval = 500;
// How long the watch waits for a renderer that still runs to open its window.
inline constexpr std::int64_t kRendererStartGrace = 10000;

// The music procedures the window calls; RealMusicPlayers() gives the real ones.
class MusicPlayers {
 public:
  virtual ~MusicPlayers() = default;
  virtual void CdOpen() = 0;
  virtual void CdPoll() = 0;
  virtual void CdStop() = 0;
  virtual void Mp3Start() = 0;
  virtual void Mp3KeepPlaying() = 0;
  virtual void Mp3Stop() = 0;
  virtual void WavStart() = 0;
  virtual void WavStop() = 0;
};
MusicPlayers& RealMusicPlayers();

// The music file's type: its last three characters, upper-cased ("MP3", "WAV", ...).
std::string MusicFileType(const std::string& path);

// The run-mode window's handlers: load, the three timer ticks and the close query.
class RunModeSupervisor {
 public:
  RunModeSupervisor(HostPlatform& platform, MusicPlayers& music)
      : platform_(platform), music_(music) {}

  // Timers as the window is created: the renderer watch on, the others off.
  static bool EnabledAtCreation(RunTimer timer) { return timer == RunTimer::RendererWatch; }
  static std::int32_t Interval(RunTimer timer);

  void Load();
  void Mp3KeepAliveTick();
  void CdPollTick();
  void RendererWatchTick();
  void QueryUnload();

  const std::string& RendererPath() const { return renderer_path_; }

 private:
  HostPlatform& platform_;
  MusicPlayers& music_;
  std::string renderer_path_;
  ProcessId renderer_ = 0;
  std::int64_t loaded_at_ = 0;
  bool renderer_window_seen_ = false;
};
