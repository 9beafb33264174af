// SIGTERM and SIGINT for a POSIX shell: the signal is noted and a byte down a pipe wakes the
// shell's wait; once the shell has cleaned up it ends by that same signal, so that whoever started
// it sees a normal end by SIGTERM or SIGINT (a shell's status 143 or 130).
#pragma once

// Installs the handlers and the pipe. False when the system refuses either.
bool install_stop_signals();

// The stop signal that came (SIGTERM or SIGINT), or 0.
int stop_signal();

// A descriptor that becomes readable when a stop signal comes, to poll beside the shell's own.
int stop_signal_fd();

// Empties the pipe after a wait, so that the next wait waits.
void drain_stop_signal_fd();

// After the clean-up: if a stop signal came, ends the process by it, with its default action.
// Returns only when none came.
void end_by_stop_signal_if_any();
