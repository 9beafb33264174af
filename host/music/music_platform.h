// What the music module needs of the system: the four multimedia calls it makes, nothing more.
// The Windows side (win32/) implements them with winmm; unit tests hand the module a scripted
// fake.
// All text is bytes in the system ANSI code page, as the A entry points take it.
#pragma once

#include <cstdint>

class MusicPlatform {
 public:
  virtual ~MusicPlatform() = default;

  // mciSendStringA(command, reply, reply_size, no callback window). The device writes at most
  // reply_size bytes into reply (nothing when reply_size is 0, when reply may be null).
  // Returns the MCI error code, 0 on success.
  virtual std::int32_t mciSendStringA(const char* command, char* reply, std::uint32_t reply_size) = 0;

  // mciGetErrorStringA(error, text, size): nonzero when a text for the code was written.
  virtual std::int32_t mciGetErrorStringA(std::int32_t error, char* text, std::uint32_t size) = 0;

  // waveOutGetNumDevs(): the number of wave output devices.
  virtual std::uint32_t waveOutGetNumDevs() = 0;

  // PlaySoundA(sound, no module handle, flags); sound null stops the sound. Nonzero on success.
  virtual std::int32_t PlaySoundA(const char* sound, std::uint32_t flags) = 0;
};
