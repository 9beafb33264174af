// The stop signals of a POSIX shell. What a signal handler touches has to be static: the
// signal's number and the pipe's two ends, written only by the handler and by the set-up.
#include "renderer/shell/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t received_signal = 0;
int signal_pipe[2] = {-1, -1};

void on_stop_signal(int number) {
  received_signal = number;
  const char byte = 1;
  if (write(signal_pipe[1], &byte, 1) < 0) {
    // The pipe is full: a byte already waits, which wakes the wait just as well.
  }
}

}  // namespace

bool install_stop_signals() {
  if (pipe(signal_pipe) != 0) return false;
  for (int fd : signal_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

int stop_signal() { return received_signal; }

int stop_signal_fd() { return signal_pipe[0]; }

void drain_stop_signal_fd() {
  char drain[16];
  while (read(signal_pipe[0], drain, sizeof drain) > 0) {
  }
}

void end_by_stop_signal_if_any() {
  const int number = received_signal;
  if (number == 0) return;
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(number);
}
