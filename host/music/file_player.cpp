// The file player: an MP3 opened and replayed through MCI "MPEGVideo", a WAV looped by the system
// sound player.
#include "host/music/file_player.h"

#include <string>
#include <string_view>

namespace {
constexpr std::string_view kPlayingMode = "playing";
}

void FilePlayer::Mp3Start() {
  // The path comes from a file the user can edit; inside the quotes, a quote of its own would end
  // the path early and let the rest of it become part of the command.
  if (state_.BgmFile.find('"') != std::string::npos) return;
  const std::string open = "open \"" + state_.BgmFile + "\" type MPEGVideo Alias MP3Play";
  if (mci_.SendMciCommand(open) != 0) return;
  mci_.SendMciCommand("play MP3Play");
}

bool FilePlayer::Mp3IsPlaying() {
  mci_.SendMciCommand("status MP3Play mode", mode_buffer_, kMp3ModeBufferLength);
  return mode_buffer_.Prefix(kPlayingMode.size()) == kPlayingMode;
}

void FilePlayer::Mp3KeepPlaying() {
  if (Mp3IsPlaying()) return;
  mci_.SendMciCommand("stop MP3Play");
  mci_.SendMciCommand("play MP3Play from 0");
}

void FilePlayer::Mp3Stop() {
  mci_.SendMciCommand("stop MP3Play");
  mci_.SendMciCommand("close MP3Play");
}

void FilePlayer::WavStart() {
  if (mci_.Platform().waveOutGetNumDevs() == 0) return;
  state_.ApiResult = mci_.Platform().PlaySoundA(state_.BgmFile.c_str(), kSndAsync | kSndLoop);
}

void FilePlayer::WavStop() { state_.ApiResult = mci_.Platform().PlaySoundA(nullptr, kSndSync); }
