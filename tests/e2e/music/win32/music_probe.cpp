// Drives the music module with the real winmm platform, one command per line on standard input,
// and records every call the module makes. Each command answers with lines ending in "end".
//
//   file <path>   BgmFile = the rest of the line (bytes, system code page)
//   track <n>     RepeatTrack = n
//   cdopen cdpoll cdstop mp3start mp3keep mp3stop wavstart wavstop
//   mp3playing    "value 1" or "value 0" (Mp3IsPlaying)
//   devices       "value <n>" (waveOutGetNumDevs)
//   log           the calls since the last log: "mci<TAB>result<TAB>size<TAB>command<TAB>reply",
//                 "sound<TAB>result<TAB>flags<TAB>name"
//   quit
// The answer's first line is "ok <ApiResult> <CdPollActive>".
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host/host_state.h"
#include "host/music/music.h"
#include "host/music/win32/winmm_platform.h"

namespace {

class RecordingPlatform : public MusicPlatform {
 public:
  explicit RecordingPlatform(MusicPlatform& real) : real_(real) {}

  std::int32_t mciSendStringA(const char* command, char* reply, std::uint32_t reply_size) override {
    const std::int32_t result = real_.mciSendStringA(command, reply, reply_size);
    std::string text;
    if (reply != nullptr) text.assign(reply, strnlen(reply, reply_size));
    lines_.push_back("mci\t" + std::to_string(result) + "\t" + std::to_string(reply_size) + "\t" +
                     command + "\t" + text);
    return result;
  }
  std::int32_t mciGetErrorStringA(std::int32_t error, char* text, std::uint32_t size) override {
    return real_.mciGetErrorStringA(error, text, size);
  }
  std::uint32_t waveOutGetNumDevs() override { return real_.waveOutGetNumDevs(); }
  std::int32_t PlaySoundA(const char* sound, std::uint32_t flags) override {
    const std::int32_t result = real_.PlaySoundA(sound, flags);
    lines_.push_back("sound\t" + std::to_string(result) + "\t" + std::to_string(flags) + "\t" +
                     (sound ? sound : "(null)"));
    return result;
  }

  std::vector<std::string> TakeLines() { return std::move(lines_); }

 private:
  MusicPlatform& real_;
  std::vector<std::string> lines_;
};

}  // namespace

int main() {
  RecordingPlatform platform(WinmmMusicPlatform());
  HostState state;
  MusicModule music(platform, state);

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    std::vector<std::string> extra;
    bool known = true;

    if (word == "file") state.BgmFile = rest;
    else if (word == "track") state.RepeatTrack = static_cast<std::int16_t>(std::stoi(rest));
    else if (word == "cdopen") music.cd.CdOpen();
    else if (word == "cdpoll") music.cd.CdPoll();
    else if (word == "cdstop") music.cd.CdStop();
    else if (word == "mp3start") music.file.Mp3Start();
    else if (word == "mp3keep") music.file.Mp3KeepPlaying();
    else if (word == "mp3stop") music.file.Mp3Stop();
    else if (word == "mp3playing")
      extra.push_back(std::string("value ") + (music.file.Mp3IsPlaying() ? "1" : "0"));
    else if (word == "wavstart") music.file.WavStart();
    else if (word == "wavstop") music.file.WavStop();
    else if (word == "devices") extra.push_back("value " + std::to_string(platform.waveOutGetNumDevs()));
    else if (word == "log") extra = platform.TakeLines();
    else if (word == "quit") break;
    else known = false;

    if (known) {
      std::printf("ok %d %d\n", static_cast<int>(state.ApiResult), state.CdPollActive ? 1 : 0);
    } else {
      std::printf("unknown %s\n", word.c_str());
    }
    for (const std::string& e : extra) std::printf("%s\n", e.c_str());
    std::printf("end\n");
    std::fflush(stdout);
  }
  return 0;
}
