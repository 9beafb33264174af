// The file player: an MP3 through MCI "MPEGVideo" under the alias "MP3Play", restarted whenever it
// has stopped, and a WAV looped by the system sound player, which loops the file by itself.
// Mp3Start once, Mp3KeepPlaying on each tick of a 1000 ms timer, Mp3Stop at the end.
#pragma once

#include <cstdint>

#include "host/host_state.h"
#include "host/music/mci_layer.h"

inline constexpr std::size_t kMp3ModeBufferLength = 30;

// PlaySoundA flags (the values of SND_SYNC, SND_ASYNC and SND_LOOP).
inline constexpr std::uint32_t kSndSync = 0x0000;
inline constexpr std::uint32_t kSndAsync = 0x0001;
inline constexpr std::uint32_t kSndLoop = 0x0008;

class FilePlayer {
 public:
  FilePlayer(MciLayer& mci, HostState& state) : mci_(mci), state_(state) {}

  void Mp3Start();
  void Mp3KeepPlaying();
  void Mp3Stop();
  // True when the alias reports a mode starting with "playing".
  bool Mp3IsPlaying();

  void WavStart();
  void WavStop();

 private:
  MciLayer& mci_;
  HostState& state_;
  // Reply of "status MP3Play mode"; NULs at start, only its first 7 bytes are read.
  FixedText<kMp3ModeBufferLength> mode_buffer_;
};
