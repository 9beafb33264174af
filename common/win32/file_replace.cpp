// Safe file replacement on Windows: the writers' lock file, a new file beside the old one, flushed
// and renamed over it in one step, readers that share it with a replacing writer, and the clean-up
// of dead writers' files.
#include "common/file_replace.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<unsigned long> writes_so_far{0};

// While another program holds the file, it refuses to be opened or replaced for a moment; such
// errors are retried for about this long, measured on the clock (a file that stays held costs a
// reader less: every program start reads the file). A writer waits as long for another writer's
// lock: a write takes milliseconds.
constexpr ULONGLONG kRenameBusyMs = 2000;
constexpr ULONGLONG kReadBusyMs = 500;
constexpr ULONGLONG kLockWaitMs = 2000;

// A time limit on the system's clock, whatever the timer's tick makes of Sleep.
class Deadline {
 public:
  explicit Deadline(ULONGLONG ms) : end_(GetTickCount64() + ms) {}
  bool passed() const { return GetTickCount64() >= end_; }

 private:
  ULONGLONG end_;
};

DWORD attributes_of(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool is_folder(const std::string& path) {
  DWORD attributes = attributes_of(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists(const std::string& path) { return attributes_of(path) != INVALID_FILE_ATTRIBUTES; }

// An open of the file to read it that waiting can cure: another program opened it without
// sharing it, or locked a part of it. Access denied is not one: it is a folder, no rights, or a
// file being deleted.
bool busy_for_reading(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// A rename over the file that waiting can cure. Besides the errors above, access is denied while
// another program has the old file open without sharing its deletion (a virus scanner, an
// editor); not when the old file is read-only or a folder, which the caller tells apart.
bool busy_for_replacing(DWORD error) {
  return busy_for_reading(error) || error == ERROR_ACCESS_DENIED;
}

std::string folder_of(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// A C stream over a Windows file handle (closing the stream closes the handle).
std::FILE* stream_of(HANDLE handle, int flags, const char* mode) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (file == nullptr) _close(fd);
  return file;
}

bool process_runs(unsigned long process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

// The path a handle's file has, in the DOS form ("C:\..." or "\\server\share\...") and the ANSI
// code page; false when it has none there.
bool final_path(HANDLE handle, std::string* path) {
  wchar_t wide[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleW(handle, wide, MAX_PATH * 2,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= MAX_PATH * 2) return false;
  std::wstring name(wide, length);
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    name = L"\\\\" + name.substr(8);
  } else if (name.rfind(L"\\\\?\\", 0) == 0) {
    name = name.substr(4);
  }
  char ansi[MAX_PATH * 4];
  BOOL lossy = FALSE;
  const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(),
                                        static_cast<int>(name.size()), ansi, sizeof ansi,
                                        nullptr, &lossy);
  if (bytes <= 0 || lossy) return false;
  path->assign(ansi, static_cast<std::size_t>(bytes));
  return true;
}

}  // namespace

// Opening the file follows symbolic links to their end (Wine's Unix links too, which show no
// reparse point), and the open file knows where it lies. Where it cannot be opened or named, the
// later steps meet the path as it is.
bool write_target(const std::string& path, std::string* target) {
  *target = path;
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;
  std::string final;
  if (final_path(handle, &final)) *target = final;
  CloseHandle(handle);
  return true;
}

bool marked_read_only(const std::string& path) {
  const DWORD attributes = attributes_of(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The lock file is open unshared while held and goes when its handle closes, also when the system
// closes it for a writer that was killed.
WriteLock::WriteLock(const std::string& path) : lock_path_(path + ".lock") {
  const Deadline deadline(kLockWaitMs);
  for (;;) {
    HANDLE handle = CreateFileA(lock_path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(handle);
      held_ = true;
      return;
    }
    const DWORD error = GetLastError();
    // Held by a writer; or let go just now, its deletion still pending.
    const bool held_by_another =
        error == ERROR_SHARING_VIOLATION || (error == ERROR_ACCESS_DENIED && exists(lock_path_));
    if (!held_by_another || is_folder(lock_path_) || deadline.passed()) return;
    Sleep(1);
  }
}

WriteLock::~WriteLock() {
  if (held_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::FILE* create_file_beside(const std::string& path, std::string* temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = name_beside(path, GetCurrentProcessId(), writes_so_far++);
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || is_folder(name)) continue;
      return nullptr;
    }
    std::FILE* file = stream_of(handle, _O_WRONLY, "wb");
    if (file == nullptr) {
      DeleteFileA(name.c_str());
      return nullptr;
    }
    *temp_path = name;
    return file;
  }
  return nullptr;
}

void remove_dead_writers_files(const std::string& path) {
  const std::string folder = folder_of(path);
  const std::string file_name = path.substr(folder.size());
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + ".*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    unsigned long process_id = 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        is_name_beside(file_name, found.cFileName, &process_id) && !process_runs(process_id)) {
      DeleteFileA((folder + found.cFileName).c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

bool sync_file_to_disk(std::FILE* file) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

// The C runtime's rename() refuses to replace an existing file on Windows.
bool rename_replacing(const std::string& from, const std::string& to) {
  const Deadline deadline(kRenameBusyMs);
  for (;;) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    if (!busy_for_replacing(GetLastError()) || is_folder(to) || marked_read_only(to) ||
        deadline.passed()) {
      return false;
    }
    Sleep(5);
  }
}

std::FILE* open_for_reading(const std::string& path, bool* missing) {
  *missing = false;
  const Deadline deadline(kReadBusyMs);
  for (;;) {
    // Sharing delete lets a writer rename its new file over this one while it is read.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return stream_of(handle, _O_RDONLY, "rb");
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      *missing = true;
      return nullptr;
    }
    if (!busy_for_reading(error) || deadline.passed()) return nullptr;
    Sleep(5);
  }
}
