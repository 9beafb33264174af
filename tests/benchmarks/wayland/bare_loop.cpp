// The frame-rate baseline on Wayland: velmora-wayland's surfaces, context and pacing (one surface
// per output, a frame only once the compositor asks for it, swaps that never wait), but each
// frame only clears and swaps. Runs for VELMORA_BENCH_SECONDS (default 5) and prints
// "frames <n> seconds <s> fps <f>" on stdout, counting the frames presented on all outputs.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "tests/benchmarks/bench_clock.h"
#include <string>

#include "renderer/wayland/egl_context.h"
#include "renderer/wayland/wayland_session.h"

int main() {
  WaylandSession session;
  EglContext egl;
  std::string problem;
  if (!session_connect(session, problem) || !egl_open(session.display, egl, problem)) {
    std::fprintf(stderr, "bench_wayland_bare_loop: %s\n", problem.c_str());
    return 1;
  }
  const char* text = std::getenv("VELMORA_BENCH_SECONDS");
  const double seconds = text ? std::atof(text) : 5.0;
  long frames = 0;
  double start = 0;
  for (;;) {
    if (!tend_surfaces(session, egl, problem)) return 1;
    for (auto& output : session.outputs) {
      if (!ready_for_frame(*output)) continue;
      egl_make_current(egl, output->egl_surface, !output->swaps_set_up);
      output->swaps_set_up = true;
      glViewport(0, 0, output->buffer_width, output->buffer_height);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      request_frame_callback(*output);
      eglSwapBuffers(egl.display, output->egl_surface);
      if (frames++ == 0) start = bench_now_seconds();
    }
    const double elapsed = frames ? bench_now_seconds() - start : 0;
    if (frames && elapsed >= seconds) {
      std::printf("frames %ld seconds %.3f fps %.1f\n", frames, elapsed, frames / elapsed);
      break;
    }
    if (!session_wait(session, -1, 100000)) return 1;
  }
  session_drop_surfaces(session, egl);
  egl_close(egl);
  session_disconnect(session);
  return 0;
}
