#include "host/music/win32/winmm_platform.h"

#include <windows.h>

#include <mmsystem.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "host/music/file_player.h"

static_assert(kSndSync == SND_SYNC && kSndAsync == SND_ASYNC && kSndLoop == SND_LOOP);

namespace {

// How long a stop waits, at most, for the sound player's thread to be gone once the sound is off.
constexpr DWORD kPlayerThreadEndWait = 50;

// The ids of this process's threads.
std::vector<DWORD> OwnThreadIds() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  const DWORD process = GetCurrentProcessId();
  for (BOOL found = Thread32First(snapshot, &entry); found; found = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == process) ids.push_back(entry.th32ThreadID);
  CloseHandle(snapshot);
  return ids;
}

class WinmmPlatform : public MusicPlatform {
 public:
  std::int32_t mciSendStringA(const char* command, char* reply, std::uint32_t reply_size) override {
    return static_cast<std::int32_t>(::mciSendStringA(command, reply, reply_size, nullptr));
  }
  std::int32_t mciGetErrorStringA(std::int32_t error, char* text, std::uint32_t size) override {
    return ::mciGetErrorStringA(static_cast<MCIERROR>(error), text, size);
  }
  std::uint32_t waveOutGetNumDevs() override { return ::waveOutGetNumDevs(); }

  // PlaySoundA hands an asynchronous sound to a thread of its own, and a stop returns as soon as
  // that thread has closed the device, while the thread itself is still ending. The host ends its
  // process right after the stop, and under Wine that end now and then died of a signal; ending
  // the process while the player's thread is on its way out is a race best not run. So the
  // threads a start brings are kept, and the next call waits (bounded) until one has gone.
  std::int32_t PlaySoundA(const char* sound, std::uint32_t flags) override {
    const bool starts_player = sound != nullptr && (flags & SND_ASYNC) != 0;
    std::vector<DWORD> before;
    if (starts_player) before = OwnThreadIds();
    const std::int32_t result = ::PlaySoundA(sound, nullptr, flags);
    AwaitPlayerThreadEnd();
    if (starts_player && result != 0) KeepNewThreads(before);
    return result;
  }

  ~WinmmPlatform() override { ReleasePlayerThreads(); }

 private:
  void KeepNewThreads(const std::vector<DWORD>& before) {
    for (DWORD id : OwnThreadIds()) {
      if (std::find(before.begin(), before.end(), id) != before.end()) continue;
      if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id)) player_threads_.push_back(thread);
    }
  }

  // Any one of them ending is the player's end: the others (the sound system's own, started on
  // the first use) live on with the process.
  void AwaitPlayerThreadEnd() {
    if (player_threads_.empty()) return;
    const std::size_t count = std::min<std::size_t>(player_threads_.size(), MAXIMUM_WAIT_OBJECTS);
    WaitForMultipleObjects(static_cast<DWORD>(count), player_threads_.data(), FALSE,
                           kPlayerThreadEndWait);
    ReleasePlayerThreads();
  }

  void ReleasePlayerThreads() {
    for (HANDLE thread : player_threads_) CloseHandle(thread);
    player_threads_.clear();
  }

  std::vector<HANDLE> player_threads_;  // threads that appeared with the playing sound
};

}  // namespace

MusicPlatform& WinmmMusicPlatform() {
  static WinmmPlatform platform;
  return platform;
}
