// The frame-rate baseline on X11: velmora's kind of own window (1024x768, the same GLX visual
// request) and loop without a pause, but each frame only clears and swaps. Runs for
// VELMORA_BENCH_SECONDS (default 5) and prints "frames <n> seconds <s> fps <f>" on stdout.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "tests/benchmarks/bench_clock.h"

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                      GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
  if (!visual) return 1;
  const Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes wa = {};
  wa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  const Window window = XCreateWindow(display, root, 0, 0, 1024, 768, 0, visual->depth,
                                      InputOutput, visual->visual, CWColormap, &wa);
  XMapWindow(display, window);
  GLXContext context = glXCreateContext(display, visual, nullptr, True);
  glXMakeCurrent(display, window, context);
  glViewport(0, 0, 1024, 768);

  const char* text = std::getenv("VELMORA_BENCH_SECONDS");
  const double seconds = text ? std::atof(text) : 5.0;
  const double start = bench_now_seconds();
  long frames = 0;
  double elapsed = 0;
  while (elapsed < seconds) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glXSwapBuffers(display, window);
    ++frames;
    elapsed = bench_now_seconds() - start;
  }
  std::printf("frames %ld seconds %.3f fps %.1f\n", frames, elapsed, frames / elapsed);
  glXMakeCurrent(display, None, nullptr);
  glXDestroyContext(display, context);
  XCloseDisplay(display);
  return 0;
}
