// The platform steps of replacing a file safely: make a new file of the writer's own beside the
// old one, push its data to the disk, then rename it over the old one in one step (the old file
// stays whole until the rename). Readers open the file in a way that lets a writer replace it.
#pragma once

#include <cstdio>
#include <string>

// A new, empty file beside `path` (same folder) under a name that no other writer uses at the
// same time (the process id and a count of this process's writes), opened for writing; its name
// goes to `*temp_path`. nullptr when no such file can be made.
std::FILE* create_file_beside(const std::string& path, std::string* temp_path);

// The name create_file_beside tries for the `serial`-th time in process `process_id`.
inline std::string name_beside(const std::string& path, unsigned long process_id,
                               unsigned long serial) {
  return path + "." + std::to_string(process_id) + "." + std::to_string(serial) + ".tmp";
}

// True when the data written to `file` so far has reached the disk.
bool sync_file_to_disk(std::FILE* file);

// Renames `from` to `to`, replacing an existing `to`. Both are in the same folder.
bool rename_replacing(const std::string& from, const std::string& to);

// Opens `path` for reading; nullptr on failure, with `*missing` true when there is no such file
// (or folder on its way).
std::FILE* open_for_reading(const std::string& path, bool* missing);
