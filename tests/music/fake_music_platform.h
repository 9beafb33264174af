// A scripted music platform: answers each MCI command from a table and records every call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/music/music_platform.h"

// Answers are found by the exact command text and are not used up: an entry serves each later call
// of that command until a test overwrites it.
struct MciAnswer {
  std::int32_t result = 0;
  std::optional<std::string> reply;  // bytes the device writes; none: it writes nothing
  bool nul = true;                   // a NUL after the reply, room permitting
};

struct MciCall {
  std::string command;
  std::uint32_t reply_size = 0;
  bool operator==(const MciCall& other) const {
    return command == other.command && reply_size == other.reply_size;
  }
};

// An empty optional stands for a null sound pointer, which keeps it apart from a sound with an
// empty name.
struct SoundCall {
  std::optional<std::string> sound;
  std::uint32_t flags = 0;
  bool operator==(const SoundCall& other) const {
    return sound == other.sound && flags == other.flags;
  }
};

class FakeMusicPlatform : public MusicPlatform {
 public:
  std::map<std::string, MciAnswer> answers;                 // unknown commands: 0, nothing written
  std::map<std::int32_t, std::optional<std::string>> error_texts;  // unknown codes: no text
  std::uint32_t wave_devices = 1;
  std::int32_t play_sound_result = 1;

  std::vector<MciCall> calls;
  std::vector<std::pair<std::int32_t, std::uint32_t>> error_lookups;  // code, size
  std::vector<SoundCall> sounds;

  std::int32_t mciSendStringA(const char* command, char* reply, std::uint32_t reply_size) override {
    // Recorded before the lookup, so commands without a scripted answer appear in calls too.
    calls.push_back({command, reply_size});
    const auto found = answers.find(command);
    if (found == answers.end()) return 0;
    const MciAnswer& answer = found->second;
    // The reply is written whatever the result is, so a failing command can still change the
    // caller's buffer. Without a reply the buffer keeps its old bytes.
    if (answer.reply) Write(*answer.reply, answer.nul, reply, reply_size);
    return answer.result;
  }

  std::int32_t mciGetErrorStringA(std::int32_t error, char* text, std::uint32_t size) override {
    error_lookups.emplace_back(error, size);
    const auto found = error_texts.find(error);
    // An entry that holds no text counts like a missing one, so a table can store its optional
    // text here directly.
    if (found == error_texts.end() || !found->second) return 0;
    Write(*found->second, true, text, size);
    return 1;
  }

  std::uint32_t waveOutGetNumDevs() override { return wave_devices; }

  std::int32_t PlaySoundA(const char* sound, std::uint32_t flags) override {
    sounds.push_back({sound ? std::optional<std::string>(sound) : std::nullopt, flags});
    return play_sound_result;
  }

  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const MciCall& call : calls) out.push_back(call.command);
    return out;
  }

 private:
  // Copies the bytes and the NUL, if wanted, cut to size, and leaves the rest of the buffer as it
  // was. With 300 bytes and size 256 the NUL would be byte 301, so the buffer ends up without one.
  // With size 0 nothing is written.
  static void Write(const std::string& bytes, bool nul, char* out, std::uint32_t size) {
    std::string written = bytes;
    if (nul) written.push_back('\0');
    std::copy_n(written.begin(), std::min<std::size_t>(written.size(), size), out);
  }
};
