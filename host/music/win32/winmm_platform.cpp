#include "host/music/win32/winmm_platform.h"

#include <windows.h>

#include <mmsystem.h>

#include "host/music/file_player.h"

static_assert(kSndSync == SND_SYNC && kSndAsync == SND_ASYNC && kSndLoop == SND_LOOP);

namespace {

class WinmmPlatform : public MusicPlatform {
 public:
  std::int32_t mciSendStringA(const char* command, char* reply, std::uint32_t reply_size) override {
    return static_cast<std::int32_t>(::mciSendStringA(command, reply, reply_size, nullptr));
  }
  std::int32_t mciGetErrorStringA(std::int32_t error, char* text, std::uint32_t size) override {
    return ::mciGetErrorStringA(static_cast<MCIERROR>(error), text, size);
  }
  std::uint32_t waveOutGetNumDevs() override { return ::waveOutGetNumDevs(); }
  std::int32_t PlaySoundA(const char* sound, std::uint32_t flags) override {
    return ::PlaySoundA(sound, nullptr, flags);
  }
};

}  // namespace

MusicPlatform& WinmmMusicPlatform() {
  static WinmmPlatform platform;
  return platform;
}
