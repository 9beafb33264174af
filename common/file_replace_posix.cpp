// Safe file replacement on POSIX (the native tests and tools): the writers' lock file, a new file
// beside the old one, fsync and rename over it, and the clean-up of dead writers' files.
#include "common/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::atomic<unsigned long> writes_so_far{0};

// How long a writer waits for another to finish its write; a write takes milliseconds, so a lock
// held longer than this belongs to a writer that hangs.
constexpr std::chrono::milliseconds kLockWait{2000};

// Links followed before a chain counts as a loop (the system's own limit is of this size).
constexpr int kMaxLinks = 40;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool process_runs(unsigned long process_id) {
  const auto pid = static_cast<pid_t>(process_id);
  if (pid <= 0 || static_cast<unsigned long>(pid) != process_id) return false;
  return kill(pid, 0) == 0 || errno == EPERM;  // EPERM: it runs, as another user
}

}  // namespace

bool write_target(const std::string& path, std::string* target) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = current;
      return true;
    }
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return false;
    link.resize(static_cast<std::size_t>(length));
    current = link.front() == '/' || current.find('/') == std::string::npos
                  ? link
                  : folder_of(current) + "/" + link;
  }
  return false;
}

bool marked_read_only(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;  // even for root
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
         (errno == EACCES || errno == EROFS);
}

// The holder removes the lock file before it lets go. A writer that got the lock of a file that
// was removed meanwhile holds nothing: it tries again with the file now at that name.
WriteLock::WriteLock(const std::string& path) : lock_path_(path + ".lock") {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    const int fd = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return;  // no lock file can be made here, so neither can the new settings file
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat locked;
      struct stat named;
      if (fstat(fd, &locked) == 0 && stat(lock_path_.c_str(), &named) == 0 &&
          same_file(locked, named)) {
        handle_ = fd;
        held_ = true;
        return;
      }
    } else if (errno != EWOULDBLOCK) {
      close(fd);
      return;
    }
    close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

WriteLock::~WriteLock() {
  if (!held_) return;
  unlink(lock_path_.c_str());
  close(static_cast<int>(handle_));
}

std::FILE* create_file_beside(const std::string& path, std::string* temp_path) {
  struct stat old_file;
  const bool has_old_file = stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = name_beside(path, static_cast<unsigned long>(getpid()), writes_so_far++);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // a leftover of an earlier process with our id
      return nullptr;
    }
    if (has_old_file) fchmod(fd, old_file.st_mode & 07777);  // the rename must not change them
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

void remove_dead_writers_files(const std::string& path) {
  const std::string folder = folder_of(path);
  const std::string file_name = name_of(path);
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    unsigned long process_id = 0;
    if (is_name_beside(file_name, entry->d_name, &process_id) && !process_runs(process_id)) {
      unlink((folder + "/" + entry->d_name).c_str());
    }
  }
  closedir(listing);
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
