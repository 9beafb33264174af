// Another client of the display, for tests and benchmarks that ask whether velmora keeps the X
// server from serving others. For each line read on stdin, a number N (1 when blank), it makes N
// round trips to the server (XSync) one after another and writes one line: the median and the
// longest of them in microseconds. It writes "ready" once it is connected. A client that the
// server does not serve (another client holds it) blocks inside XSync, and the line comes late.
// A second number on the line, a pause in microseconds between the round trips, makes them those
// of a client that asks now and then, as an interactive one does, rather than flat out.
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static int by_value(const void* a, const void* b) {
  const long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "round_trips: cannot open the display\n");
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  char line[64];
  while (fgets(line, sizeof line, stdin)) {
    char* rest = line;
    long count = strtol(line, &rest, 10);
    const long pause_us = strtol(rest, NULL, 10);
    if (count < 1) count = 1;
    long long* took = malloc(sizeof *took * (size_t)count);
    if (!took) return 1;
    for (long i = 0; i < count; ++i) {
      if (pause_us > 0 && i > 0) {
        const struct timespec pause = {pause_us / 1000000, pause_us % 1000000 * 1000};
        nanosleep(&pause, NULL);
      }
      const long long before = now_us();
      XSync(display, False);
      took[i] = now_us() - before;
    }
    qsort(took, (size_t)count, sizeof *took, by_value);
    printf("%lld %lld\n", took[count / 2], took[count - 1]);
    fflush(stdout);
    free(took);
  }
  XCloseDisplay(display);
  return 0;
}
