// Preloaded into velmora by a test: the program pauses in the middle of a frame, at glClear call
// PAUSE_AT_CLEAR (counted from 1), as a debugger's breakpoint or a slow GL library would have it.
// PAUSE_HOW=stop stops the process there (SIGSTOP; the test continues it), PAUSE_HOW=sleep
// sleeps PAUSE_MS milliseconds there. Just before, it writes "paused in a frame" on stderr.
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void pause_now(void) {
  static const char message[] = "paused in a frame\n";
  if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
    // The test then sees the pause through the process's state only.
  }
  const char* how = getenv("PAUSE_HOW");
  if (how && strcmp(how, "stop") == 0) {
    raise(SIGSTOP);
    return;
  }
  const char* ms_text = getenv("PAUSE_MS");
  const long ms = ms_text ? atol(ms_text) : 0;
  struct timespec left = {ms / 1000, ms % 1000 * 1000000};
  while (nanosleep(&left, &left) != 0) {
  }
}

void glClear(GLbitfield mask) {
  static void (*real_clear)(GLbitfield);
  static int calls;
  if (!real_clear) *(void**)&real_clear = dlsym(RTLD_NEXT, "glClear");
  const char* at = getenv("PAUSE_AT_CLEAR");
  if (at && ++calls == atoi(at)) pause_now();
  real_clear(mask);
}
