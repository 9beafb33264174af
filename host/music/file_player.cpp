#include "host/music/file_player.h"

#include <string>
#include <string_view>

FixedText<kMp3ModeBufferLength> Mp3ModeBuffer;

namespace {
constexpr std::string_view kPlayingMode = "playing";
}

void Mp3Start() {
  // The path comes from a file the user can edit; inside the quotes, a quote of its own would end
  // the path early and let the rest of it become part of the command.
  if (BgmFile.find('"') != std::string::npos) return;
  const std::string open = "open \"" + BgmFile + "\" type MPEGVideo Alias MP3Play";
  if (SendMciCommand(open) != 0) return;
  SendMciCommand("play MP3Play");
}

bool Mp3IsPlaying() {
  SendMciCommand("status MP3Play mode", Mp3ModeBuffer, kMp3ModeBufferLength);
  return Mp3ModeBuffer.Prefix(kPlayingMode.size()) == kPlayingMode;
}

void Mp3KeepPlaying() {
  if (Mp3IsPlaying()) return;
  SendMciCommand("stop MP3Play");
  SendMciCommand("play MP3Play from 0");
}

void Mp3Stop() {
  SendMciCommand("stop MP3Play");
  SendMciCommand("close MP3Play");
}

void WavStart() {
  if (MusicPlatformInUse().waveOutGetNumDevs() == 0) return;
  ApiResult = MusicPlatformInUse().PlaySoundA(BgmFile.c_str(), kSndAsync | kSndLoop);
}

void WavStop() { ApiResult = MusicPlatformInUse().PlaySoundA(nullptr, kSndSync); }

void ResetFilePlayer() { Mp3ModeBuffer = {}; }
