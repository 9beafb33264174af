// Reads settings files with the platform's profile functions and with ours, side by side, so a
// test can compare the two readers on the same files. Commands come one a line from the file named
// by the first argument; every field is hex-encoded bytes ("-" for empty), answers likewise:
//   read <file> <section> <key>          -> read <platform text> <platform int> <our text> <our int>
//   write <file> <section> <key> <value> -> write <0|1>   (our writer)
//   pwrite <file> <section> <key> <value> -> pwrite <0|1> (the platform's writer)
//   writes <file> <section> <key> <prefix> <count>
//                                        -> writes <failed> (our writer, values prefix + number,
//                                           the number's length changing; count is decimal text)
//   twrite <file> <section> <key> <value> -> twrite <0|1> <ms>  (our writer, and how long it took)
//   readonly <file>                      -> readonly <0|1>  (sets the read-only attribute)
//   attributes <file>                    -> attributes <hex attributes, or ffffffff>
//   hold <file> <ms>                     -> hold <0|1> once the file is open, unshared, for ms
//                                           (decimal text); the probe then waits that long
//   folder <path>                        -> folder <FolderOf of the path>
//   exists <path>                        -> exists <0|1>  (FileExists)
//   acp                                  -> acp <code page>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "host/settings_file.h"

namespace {

constexpr int kIntDefault = -7777;  // stands out from every value the files hold

std::string from_hex(const std::string& field) {
  if (field == "-") return {};
  std::string out;
  for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
    out += static_cast<char>(std::stoi(field.substr(i, 2), nullptr, 16));
  }
  return out;
}

std::string to_hex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string platform_read(const std::string& file, const std::string& section,
                          const std::string& key) {
  char buffer[256] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer, file.c_str());
  return std::string(buffer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings_probe <command file>\n");
    return 2;
  }
  std::ifstream commands(argv[1], std::ios::binary);
  if (!commands) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  std::string line;
  while (std::getline(commands, line)) {
    std::istringstream in(line);
    std::string verb;
    std::vector<std::string> args;
    in >> verb;
    for (std::string field; in >> field;) args.push_back(from_hex(field));
    if (verb.empty()) continue;
    if (verb == "read" && args.size() == 3) {
      const std::string& file = args[0];
      std::string ours = profile_read_string(file, args[1], args[2], "", 255);
      int platform_int = static_cast<int>(
          GetPrivateProfileIntA(args[1].c_str(), args[2].c_str(), kIntDefault, file.c_str()));
      int our_int = profile_read_int(file, args[1], args[2], kIntDefault);
      std::printf("read %s %d %s %d\n", to_hex(platform_read(file, args[1], args[2])).c_str(),
                  platform_int, to_hex(ours).c_str(), our_int);
    } else if (verb == "write" && args.size() == 4) {
      std::printf("write %d\n", profile_write_string(args[0], args[1], args[2], args[3]) ? 1 : 0);
    } else if (verb == "pwrite" && args.size() == 4) {
      BOOL ok = WritePrivateProfileStringA(args[1].c_str(), args[2].c_str(), args[3].c_str(),
                                           args[0].c_str());
      std::printf("pwrite %d\n", ok ? 1 : 0);
    } else if (verb == "writes" && args.size() == 5) {
      int failed = 0;
      for (int i = 1, count = std::stoi(args[4]); i <= count; ++i) {
        std::string value = args[3] + std::to_string(i * 7919 % 100003);
        if (!profile_write_string(args[0], args[1], args[2], value)) ++failed;
      }
      std::printf("writes %d\n", failed);
    } else if (verb == "twrite" && args.size() == 4) {
      LARGE_INTEGER frequency, start, end;
      QueryPerformanceFrequency(&frequency);
      QueryPerformanceCounter(&start);
      const bool ok = profile_write_string(args[0], args[1], args[2], args[3]);
      QueryPerformanceCounter(&end);
      std::printf("twrite %d %lld\n", ok ? 1 : 0,
                  static_cast<long long>((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart));
    } else if (verb == "readonly" && args.size() == 1) {
      const DWORD attributes = GetFileAttributesA(args[0].c_str());
      const BOOL ok = attributes != INVALID_FILE_ATTRIBUTES &&
                      SetFileAttributesA(args[0].c_str(), attributes | FILE_ATTRIBUTE_READONLY);
      std::printf("readonly %d\n", ok ? 1 : 0);
    } else if (verb == "attributes" && args.size() == 1) {
      std::printf("attributes %08lx\n", GetFileAttributesA(args[0].c_str()));
    } else if (verb == "hold" && args.size() == 2) {
      // Open as another program may: sharing reading and writing, not deletion or renaming.
      HANDLE handle = CreateFileA(args[0].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      std::printf("hold %d\n", handle != INVALID_HANDLE_VALUE ? 1 : 0);
      std::fflush(stdout);
      Sleep(static_cast<DWORD>(std::stoul(args[1])));
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    } else if (verb == "folder" && args.size() == 1) {
      std::printf("folder %s\n", to_hex(FolderOf(args[0])).c_str());
    } else if (verb == "exists" && args.size() == 1) {
      std::printf("exists %d\n", FileExists(args[0]) ? 1 : 0);
    } else if (verb == "acp") {
      std::printf("acp %u\n", GetACP());
    } else {
      std::printf("bad %s\n", line.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
