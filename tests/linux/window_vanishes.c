// Preloaded into velmora by a test: another client destroys the window velmora draws on in the
// middle of a frame, at glClear call VANISH_AT_CLEAR (one a frame with one view; any but the first
// follows a finished frame, after which the GL library asks the server for its drawable's size),
// and waits up to a second for the server to have done it. Every XGetGeometry that fails, the GL
// library asking about a window that has gone, is reported on stderr: that question answered by
// nothing is what sized its buffers by garbage.
#define _GNU_SOURCE
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

static Display* other_client;
static Window doomed;
static int vanish_at;  // the glClear call, counted from 1, that the window goes at; 0: never

// Set up before velmora connects: the server answers no other client while velmora holds it.
__attribute__((constructor)) static void connect_other_client(void) {
  const char* window = getenv("VANISH_WINDOW");
  const char* clear = getenv("VANISH_AT_CLEAR");
  if (!window || !clear) return;
  other_client = XOpenDisplay(NULL);
  if (!other_client) return;
  doomed = (Window)strtoul(window, NULL, 0);
  vanish_at = atoi(clear);
  XSelectInput(other_client, doomed, StructureNotifyMask);  // its DestroyNotify says it is done
  XSync(other_client, False);
}

static void destroy_window_now(void) {
  XDestroyWindow(other_client, doomed);
  XFlush(other_client);
  struct pollfd events = {ConnectionNumber(other_client), POLLIN, 0};
  poll(&events, 1, 1000);
}

void glClear(GLbitfield mask) {
  static void (*real_clear)(GLbitfield);
  static int calls;
  if (!real_clear) *(void**)&real_clear = dlsym(RTLD_NEXT, "glClear");
  if (other_client && ++calls == vanish_at) destroy_window_now();
  real_clear(mask);
}

Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                    unsigned int* width, unsigned int* height, unsigned int* border,
                    unsigned int* depth) {
  static Status (*real_get_geometry)(Display*, Drawable, Window*, int*, int*, unsigned int*,
                                     unsigned int*, unsigned int*, unsigned int*);
  if (!real_get_geometry) *(void**)&real_get_geometry = dlsym(RTLD_NEXT, "XGetGeometry");
  const Status found =
      real_get_geometry(display, drawable, root, x, y, width, height, border, depth);
  if (!found) {
    static const char message[] = "XGetGeometry on a window that has gone\n";
    if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
      // Nothing to do: the test then sees the exit status only.
    }
  }
  return found;
}
