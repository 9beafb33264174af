// The music platform on Windows: the real winmm calls (MCI strings, their error texts, the sound
// player), with a bounded wait after a sound's start until its threads have settled.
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

// How long a stop waits, at most, for the first of the sound's threads to end.
constexpr DWORD kFirstThreadEndWait = 500;
// After that, how long it waits for another of them to end before it counts them as settled.
constexpr DWORD kThreadsQuietWait = 30;
// The longest a stop waits in all.
constexpr ULONGLONG kThreadsEndLimit = 700;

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

// Handles (to wait on) of this process's threads that are not among `known`.
std::vector<HANDLE> OpenThreadsOtherThan(const std::vector<DWORD>& known) {
  std::vector<HANDLE> threads;
  for (DWORD id : OwnThreadIds()) {
    if (std::find(known.begin(), known.end(), id) != known.end()) continue;
    if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id)) threads.push_back(thread);
    if (threads.size() == MAXIMUM_WAIT_OBJECTS) break;
  }
  return threads;
}

void CloseAll(std::vector<HANDLE>& threads) {
  for (HANDLE thread : threads) CloseHandle(thread);
  threads.clear();
}

// Waits until one of the threads ends, at most `wait` ms; drops it. False when none did.
bool OneEnds(std::vector<HANDLE>& threads, DWORD wait) {
  if (threads.empty()) return false;
  const DWORD result =
      WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), FALSE, wait);
  if (result >= WAIT_OBJECT_0 + threads.size()) return false;
  CloseHandle(threads[result - WAIT_OBJECT_0]);
  threads.erase(threads.begin() + (result - WAIT_OBJECT_0));
  return true;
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

  // PlaySoundA hands an asynchronous sound to a thread of its own, which starts more threads of
  // the sound system as it opens the device. A stop returns as soon as the player's thread has
  // closed the device, while that thread and others of the sound are still ending (under Wine on
  // two busy cores: the player and one more thread gone 1 to 10 ms after the stop returned). The
  // host ends its process right after the stop, and under Wine a process terminated while one of
  // its threads is ending on its own now and then died of SIGSEGV: the ending thread took a fault
  // and Wine, handling it, returned to that thread's cleared system-call frame. So the next call
  // after a start waits, bounded, until those threads have ended: first for one of the threads
  // the start itself brought (the player), then until no other thread that appeared since the
  // start has ended for a short quiet while.
  std::int32_t PlaySoundA(const char* sound, std::uint32_t flags) override {
    const bool starts_player = sound != nullptr && (flags & SND_ASYNC) != 0;
    std::vector<DWORD> before;
    if (starts_player) before = OwnThreadIds();
    const std::int32_t result = ::PlaySoundA(sound, nullptr, flags);
    AwaitSoundThreadsEnd();
    if (starts_player && result != 0) {
      threads_before_sound_ = before;
      player_threads_ = OpenThreadsOtherThan(before);
      sound_started_ = true;
    }
    return result;
  }

  ~WinmmPlatform() override { CloseAll(player_threads_); }

 private:
  void AwaitSoundThreadsEnd() {
    if (!sound_started_) return;
    sound_started_ = false;
    const ULONGLONG deadline = GetTickCount64() + kThreadsEndLimit;
    // The player's thread: any one of those the start brought (the others are the sound
    // system's own, started on its first use, and live on with the process).
    OneEnds(player_threads_, kFirstThreadEndWait);
    CloseAll(player_threads_);
    std::vector<HANDLE> sound_threads = OpenThreadsOtherThan(threads_before_sound_);
    while (GetTickCount64() < deadline && OneEnds(sound_threads, kThreadsQuietWait)) {
    }
    CloseAll(sound_threads);
  }

  bool sound_started_ = false;
  std::vector<DWORD> threads_before_sound_;  // the process's threads before the sound started
  std::vector<HANDLE> player_threads_;       // threads that appeared with the start call
};

}  // namespace

MusicPlatform& WinmmMusicPlatform() {
  static WinmmPlatform platform;
  return platform;
}
