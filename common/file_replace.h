// The two platform steps of replacing a file safely: push a written file's data to the disk, then
// rename the new file over the old one in one step (the old file stays whole until the rename).
#pragma once

#include <cstdio>
#include <string>

// True when the data written to `file` so far has reached the disk.
bool sync_file_to_disk(std::FILE* file);

// Renames `from` to `to`, replacing an existing `to`. Both are in the same folder.
bool rename_replacing(const std::string& from, const std::string& to);
