// Runs part of a test in a child process of its own (fork), for what a test must not do to itself:
// lower its limits, block, or be killed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace child_process {

// The child's whole life: an exception that leaves `body` ends it as it would end a program.
[[noreturn]] inline void RunChild(const std::function<int()>& body, unsigned seconds) noexcept {
  alarm(seconds);
  std::_Exit(body());
}

// Starts `body` in a child, which ends with its return value as exit code (or by a signal).
// The child is killed by an alarm after `seconds`.
inline pid_t Start(const std::function<int()>& body, unsigned seconds = 20) {
  pid_t pid = fork();
  if (pid == 0) RunChild(body, seconds);
  return pid;
}

inline int EndCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// How a started child ended: its exit code, or 128 + the signal that ended it.
inline int Wait(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid ? EndCode(status) : -1;
}

// True, with `*code` as Wait gives it, when the child has ended; false while it runs.
inline bool Ended(pid_t pid, int* code) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  *code = EndCode(status);
  return true;
}

inline int Run(const std::function<int()>& body, unsigned seconds = 20) {
  return Wait(Start(body, seconds));
}

}  // namespace child_process
