// A library for the test of the test support's preloading: loaded into a program, it says so on
// stderr before the program's own code runs.
#include <unistd.h>

__attribute__((constructor)) static void say_loaded(void) {
  static const char message[] = "preload probe loaded\n";
  if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
    // The test then sees no word and fails.
  }
}
