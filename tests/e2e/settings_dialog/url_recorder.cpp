// A stand-in web browser for the tests: url_recorder OUT_FILE ADDRESS appends ADDRESS and a line
// end to OUT_FILE, so a test can see which address the system was asked to open. Where the
// environment names a file in VELMORA_COMMAND_RECORD, it appends its whole command line there
// instead (a stand-in for a system program, whatever its arguments).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* record = std::getenv("VELMORA_COMMAND_RECORD")) {
    std::FILE* out = std::fopen(record, "ab");
    if (!out) return 1;
    std::fprintf(out, "%s\n", GetCommandLineA());
    std::fclose(out);
    return 0;
  }
  if (argc < 3) return 2;
  std::FILE* out = std::fopen(argv[1], "ab");
  if (!out) return 1;
  std::fprintf(out, "%s\n", argv[2]);
  std::fclose(out);
  return 0;
}
