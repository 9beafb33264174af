#include "common/file_replace.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

bool sync_file_to_disk(std::FILE* file) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

// The C runtime's rename() refuses to replace an existing file on Windows.
bool rename_replacing(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
