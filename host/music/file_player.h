// The file player: an MP3 through MCI "MPEGVideo" under the alias "MP3Play", restarted whenever it
// has stopped, and a WAV looped by the system sound player. The host's calls are in music.h.
#pragma once

#include <cstdint>

#include "host/music/mci_layer.h"
#include "host/music/music.h"

inline constexpr std::size_t kMp3ModeBufferLength = 30;

// PlaySoundA flags (the values of SND_SYNC, SND_ASYNC and SND_LOOP).
inline constexpr std::uint32_t kSndSync = 0x0000;
inline constexpr std::uint32_t kSndAsync = 0x0001;
inline constexpr std::uint32_t kSndLoop = 0x0008;

// Reply of "status MP3Play mode"; NULs at start, only its first 7 bytes are read.
extern FixedText<kMp3ModeBufferLength> Mp3ModeBuffer;

// True when the alias reports a mode starting with "playing".
bool Mp3IsPlaying();

// Puts Mp3ModeBuffer back to its process-start state (for tests).
void ResetFilePlayer();
