#include "common/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {
std::atomic<unsigned long> writes_so_far{0};
}  // namespace

std::FILE* create_file_beside(const std::string& path, std::string* temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = name_beside(path, static_cast<unsigned long>(getpid()), writes_so_far++);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // a leftover of an earlier process with our id
      return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    *temp_path = name;
    return file;
  }
  return nullptr;
}

bool sync_file_to_disk(std::FILE* file) { return fsync(fileno(file)) == 0; }

// rename() replaces an existing target in one step here.
bool rename_replacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::FILE* open_for_reading(const std::string& path, bool* missing) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  *missing = file == nullptr && errno == ENOENT;
  return file;
}
