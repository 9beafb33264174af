// velmora-wayland: the scene full screen on every output of a Wayland compositor, for an idle
// daemon to start as a screensaver. Escape ends it with status 0; other keys, pointer motion and
// clicks leave it running; SIGTERM and SIGINT end it by the signal; a lost connection ends it
// with a message. It paces itself: swaps never wait (swap interval 0), each output is drawn again
// only once the compositor has asked for its next frame, and the one wait is a poll on the
// connection and the stop signals, so a hidden output never holds it.
#include <GL/gl.h>
#include <signal.h>
#include <time.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/scene.h"
#include "renderer/shell/fps_readout.h"
#include "renderer/shell/frame_driver.h"
#include "renderer/shell/gl_limits.h"
#include "renderer/shell/stop_signals.h"
#include "renderer/wayland/egl_context.h"
#include "renderer/wayland/wayland_session.h"
#include "renderer/wayland/wayland_options.h"

namespace {

constexpr char kProgram[] = "velmora-wayland";

// The monotonic clock, in microseconds.
std::int64_t monotonic_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Draws the scene's current step on the output and presents it, asking first to hear when the
// compositor wants the next one.
void present_on(const EglContext& egl, Output& output, const SceneState& scene, int frame,
                const FpsReadout* fps) {
  if (!egl_make_current(egl, output.egl_surface, !output.swaps_set_up)) return;
  output.swaps_set_up = true;
  scene_draw(scene, whole_window_view(output.buffer_width, output.buffer_height), true);
  if (fps) {
    glViewport(0, 0, output.buffer_width, output.buffer_height);
    fps->draw(output.buffer_width, output.buffer_height);
  }
  request_frame_callback(output);
  eglSwapBuffers(egl.display, output.egl_surface);
  output.shown_frame = frame;
}

bool any_close_asked(const WaylandSession& session) {
  return std::any_of(session.outputs.begin(), session.outputs.end(),
                     [](const auto& output) { return output->close_asked; });
}

// False, having said why, when an output's buffer is beyond what the GL library draws.
bool outputs_fit_gl(const WaylandSession& session, const DrawLimits& limits) {
  for (const auto& output : session.outputs)
    if (output->egl_surface != EGL_NO_SURFACE &&
        !fits_gl(output->buffer_width, output->buffer_height, limits, kProgram))
      return false;
  return true;
}

// The frame loop. The scene takes a step when the driver says a frame is due and some output can
// show it; every output that can then shows the current step, the new one or one it missed
// (it was hidden, has just come, or was resized), each drawn into its own surface with the one
// context.
int run(WaylandSession& session, const EglContext& egl, const SharedOptions& options) {
  SceneState scene;
  if (!scene_init(scene)) {
    std::fprintf(stderr, "%s: cannot set up the scene\n", kProgram);
    return 1;
  }
  const DrawLimits limits = gl_draw_limits();
  FrameDriver driver =
      frame_driver_start(fixed_rate_from_environment(), options.delay_us, monotonic_us());
  FpsReadout fps;
  int status = 0;
  std::string problem;

  while (!stop_signal()) {
    if (!tend_surfaces(session, egl, problem)) {
      std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
      status = 1;
      break;
    }
    if (!outputs_fit_gl(session, limits)) {
      status = 1;
      break;
    }
    if (session.input.escape_pressed || any_close_asked(session)) break;

    const bool any_ready = std::any_of(session.outputs.begin(), session.outputs.end(),
                                       [](const auto& output) { return ready_for_frame(*output); });
    const std::int64_t now_us = monotonic_us();
    const bool step = any_ready && frame_wait_us(driver, now_us) == 0;
    // The step alone (no views): the outputs are drawn one by one below.
    if (step && !frame_draw(driver, scene, nullptr, 0, now_us)) break;  // the scene finished
    if (step && options.show_fps) fps.count_frame(driver_seconds(driver, now_us));
    const int frame = driver.source.frame;
    if (frame > 0) {
      for (auto& output : session.outputs)
        if (ready_for_frame(*output) && output->shown_frame != frame)
          present_on(egl, *output, scene, frame, options.show_fps ? &fps : nullptr);
    }
    if (step) frame_shown(driver, monotonic_us());

    const std::int64_t wait_us = any_ready ? frame_wait_us(driver, monotonic_us()) : kIdleWaitUs;
    const bool connected =
        stop_signal() || session_wait(session, stop_signal_fd(), std::min(wait_us, kIdleWaitUs));
    drain_stop_signal_fd();
    if (!connected) {
      const int error = wl_display_get_error(session.display);
      std::fprintf(stderr, "%s: lost the connection to the compositor (%s)\n", kProgram,
                   std::strerror(error ? error : EPIPE));
      status = 1;
      break;
    }
  }
  scene_shutdown(scene);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  SharedOptions options;
  std::string error;
  const ParseResult parsed =
      parse_wayland_options(std::vector<std::string>(argv + 1, argv + argc), options, error);
  if (parsed != ParseResult::run)
    return answer_command_line(parsed, kProgram, wayland_usage(), error);
  if (!install_stop_signals()) {
    std::fprintf(stderr, "%s: cannot set up its signal handlers\n", kProgram);
    return 1;
  }
  // A broken connection is reported by the library's calls; the signal would end it silently.
  signal(SIGPIPE, SIG_IGN);

  WaylandSession session;
  EglContext egl;
  std::string problem;
  if (!session_connect(session, problem) || !egl_open(session.display, egl, problem)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    egl_close(egl);
    session_disconnect(session);
    return 1;
  }
  const int status = run(session, egl, options);
  session_drop_surfaces(session, egl);
  egl_close(egl);
  session_disconnect(session);
  end_by_stop_signal_if_any();
  return status;
}
