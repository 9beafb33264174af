// The platform steps of replacing a file safely: make a new file of the writer's own beside the
// old one, push its data to the disk, then rename it over the old one in one step (the old file
// stays whole until the rename). Readers open the file in a way that lets a writer replace it.
// Writers of one file take turns through a lock file beside it, so that no writer's change is
// lost to another's read-modify-write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The file that a write of `path` changes: where a chain of symbolic links ends (the link stays a
// link, as the platform's writer leaves it), else `path` itself. False when the links cannot be
// followed to an end (a loop).
bool write_target(const std::string& path, std::string* target);

// True when the file at `path` exists and is marked read-only (the read-only attribute; natively,
// no write permission bit at all, or none for this process). A read-only file is the user saying
// "keep it": no write replaces it, and waiting does not change that.
bool marked_read_only(const std::string& path);

// The exclusive right to change the file at `path`, among the writers of every process: a lock
// file named `path` + ".lock", which goes when its holder lets go (or ends, however it ends).
// The constructor waits a bounded time (about two seconds) for a writer that holds it; held()
// tells whether it was had. Readers never take it.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path);
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  bool held() const { return held_; }

 private:
  std::string lock_path_;
  std::intptr_t handle_ = -1;  // the lock file's descriptor or handle while held
  bool held_ = false;
};

// A new, empty file beside `path` (same folder) under a name that no other writer uses at the
// same time (the process id and a count of this process's writes), opened for writing; its name
// goes to `*temp_path`. Natively it gets the permission bits of the file at `path`, when there is
// one. nullptr when no such file can be made.
std::FILE* create_file_beside(const std::string& path, std::string* temp_path);

// The name create_file_beside tries for the `serial`-th time in process `process_id`.
inline std::string name_beside(const std::string& path, unsigned long process_id,
                               unsigned long serial) {
  return path + "." + std::to_string(process_id) + "." + std::to_string(serial) + ".tmp";
}

// True, with `*process_id` set, when `name` (a name in the folder, without the folder) is one that
// create_file_beside gives for a file named `file_name`: `file_name`.<pid>.<n>.tmp.
bool is_name_beside(std::string_view file_name, std::string_view name,
                    unsigned long* process_id);

// Removes the files beside `path` that create_file_beside made in processes that no longer run
// (a writer killed between making its file and renaming it). Call it holding the WriteLock.
void remove_dead_writers_files(const std::string& path);

// True when the data written to `file` so far has reached the disk.
bool sync_file_to_disk(std::FILE* file);

// Renames `from` to `to`, replacing an existing `to`. Both are in the same folder.
bool rename_replacing(const std::string& from, const std::string& to);

// Opens `path` for reading; nullptr on failure, with `*missing` true when there is no such file
// (or folder on its way).
std::FILE* open_for_reading(const std::string& path, bool* missing);
