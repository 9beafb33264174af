// A stand-in web browser for the tests: url_recorder OUT_FILE ADDRESS appends ADDRESS and a line
// end to OUT_FILE, so a test can see which address the system was asked to open.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::FILE* out = std::fopen(argv[1], "ab");
  if (!out) return 1;
  std::fprintf(out, "%s\n", argv[2]);
  std::fclose(out);
  return 0;
}
