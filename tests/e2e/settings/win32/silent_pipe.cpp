// A named pipe that takes every client and never sends a byte: \\.\pipe\<first argument>.
// Prints "ready" once its instances wait for clients, then runs until it is ended.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kInstances = 8;

std::wstring pipe_name;

DWORD WINAPI serve_one(void*) {
  HANDLE pipe = CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                 PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 1;
  ConnectNamedPipe(pipe, nullptr);
  Sleep(INFINITE);  // connected, and silent
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: silent_pipe <name>\n");
    return 2;
  }
  pipe_name = L"\\\\.\\pipe\\" + std::wstring(argv[1], argv[1] + std::strlen(argv[1]));
  for (int i = 0; i < kInstances; ++i) CreateThread(nullptr, 0, serve_one, nullptr, 0, nullptr);
  // The instances exist once a client can see the pipe.
  while (!WaitNamedPipeW(pipe_name.c_str(), 10)) Sleep(10);
  std::printf("ready\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
