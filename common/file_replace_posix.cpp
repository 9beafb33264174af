#include "common/file_replace.h"

#include <unistd.h>

#include <cstdio>

bool sync_file_to_disk(std::FILE* file) { return fsync(fileno(file)) == 0; }

// rename() replaces an existing target in one step here.
bool rename_replacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
