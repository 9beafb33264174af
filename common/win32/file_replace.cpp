#include "common/file_replace.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<unsigned long> writes_so_far{0};

// While another writer renames its file over ours, or a reader holds it, the file refuses to be
// opened or replaced for a moment; these errors are then retried for about this long (a file that
// stays locked costs a reader less: every program start reads the file).
constexpr DWORD kRenameBusyMs = 2000;
constexpr DWORD kReadBusyMs = 500;

bool busy(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

bool is_folder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

}  // namespace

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

bool sync_file_to_disk(std::FILE* file) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

// The C runtime's rename() refuses to replace an existing file on Windows.
bool rename_replacing(const std::string& from, const std::string& to) {
  for (DWORD waited = 0;; waited += 5) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    if (!busy(GetLastError()) || waited >= kRenameBusyMs || is_folder(to)) return false;
    Sleep(5);
  }
}

std::FILE* open_for_reading(const std::string& path, bool* missing) {
  *missing = false;
  for (DWORD waited = 0;; waited += 5) {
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
    if (!busy(error) || waited >= kReadBusyMs || is_folder(path)) return nullptr;
    Sleep(5);
  }
}
