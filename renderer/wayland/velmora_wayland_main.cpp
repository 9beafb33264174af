// velmora-wayland: the scene full screen on every output of a Wayland compositor, for an idle
// daemon to start as a screensaver. Escape ends it with status 0; other keys, pointer motion and
// clicks leave it running; SIGTERM and SIGINT end it by the signal; a lost connection ends it
// with a message. It paces itself: swaps never wait (swap interval 0), each output is drawn again
// only once the compositor has asked for its next frame, and the one wait is a poll on the
// connection and the stop signals, so a hidden output never holds it.
#include <GL/gl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/frame_clock.h"
#include "renderer/scene.h"
#include "renderer/wayland/egl_context.h"
#include "renderer/wayland/wayland_session.h"
#include "renderer/x11/fps_readout.h"
#include "renderer/x11/options.h"

namespace {

constexpr std::int64_t kLongestWaitUs = 100 * 1000;

// --- interim: stop signals ---
struct StopSignals {
  int pipe_fds[2] = {-1, -1};
};
volatile sig_atomic_t stop_signal = 0;
int signal_write_fd = -1;
void on_stop_signal(int number) {
  stop_signal = number;
  const char byte = 1;
  if (write(signal_write_fd, &byte, 1) < 0) {
  }
}
bool install_stop_signals(StopSignals& signals) {
  if (pipe(signals.pipe_fds) != 0) return false;
  for (int fd : signals.pipe_fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  signal_write_fd = signals.pipe_fds[1];
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}
void end_by_stop_signal_if_any() {
  const int number = stop_signal;
  if (number == 0) return;
  signal(number, SIG_DFL);
  raise(number);
}
std::int64_t monotonic_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
double env_number(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atof(value) : 0;
}
// --- end interim ---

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

// Reads and handles what the compositor has sent, waiting at most `wait_us` for it or for a stop
// signal. False once the connection is lost.
bool wait_and_dispatch(WaylandSession& session, int signal_fd, std::int64_t wait_us) {
  wl_display* display = session.display;
  while (wl_display_prepare_read(display) != 0)
    if (wl_display_dispatch_pending(display) < 0) return false;
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {signal_fd, POLLIN, 0}};
  const int timeout_ms = static_cast<int>((std::max<std::int64_t>(wait_us, 0) + 999) / 1000);
  if (stop_signal || poll(fds, 2, timeout_ms) <= 0 || !(fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
    wl_display_cancel_read(display);
  } else if (wl_display_read_events(display) < 0) {
    return false;
  }
  char drain[16];
  while (read(signal_fd, drain, sizeof drain) > 0) {
  }
  return wl_display_dispatch_pending(display) >= 0;
}

bool any_close_asked(const WaylandSession& session) {
  return std::any_of(session.outputs.begin(), session.outputs.end(),
                     [](const auto& output) { return output->close_asked; });
}

int run(WaylandSession& session, const EglContext& egl, const Options& options, int signal_fd) {
  SceneState scene;
  FrameClock clock;
  if (!scene_init(scene)) {
    std::fprintf(stderr, "velmora-wayland: cannot set up the scene\n");
    return 1;
  }
  const double fixed_rate = env_number("VELMORA_FRAME_RATE");
  const double last_frame = env_number("VELMORA_LAST_FRAME");
  FpsReadout fps;
  const std::int64_t start_us = monotonic_us();
  std::int64_t next_frame_us = start_us;
  int frame = 0;
  int status = 0;
  std::string problem;

  while (!stop_signal) {
    if (!tend_surfaces(session, egl, problem)) {
      std::fprintf(stderr, "velmora-wayland: %s\n", problem.c_str());
      status = 1;
      break;
    }
    if (session.input.escape_pressed || any_close_asked(session)) break;

    const bool any_ready = std::any_of(session.outputs.begin(), session.outputs.end(),
                                       [](const auto& output) { return ready_for_frame(*output); });
    const bool frames_left = last_frame <= 0 || frame < last_frame;
    const std::int64_t now_us = monotonic_us();
    const bool step = frames_left && any_ready && now_us >= next_frame_us;
    if (step) {
      ++frame;
      const std::uint32_t elapsed_ms = fixed_rate > 0 ? fixed_rate_ms(frame, fixed_rate)
                                                      : elapsed_ms_since(now_us, start_us, 1000000);
      clock_advance(clock, elapsed_ms);
      scene_advance(scene, clock);
      if (options.show_fps) fps.count_frame(static_cast<double>(now_us - start_us) / 1e6);
      next_frame_us = now_us + options.delay_us;
    }
    // Every output that can take it shows the current step: a new one, or one it has missed
    // (it was hidden, or has just come, or was resized).
    if (frame > 0) {
      for (auto& output : session.outputs)
        if (ready_for_frame(*output) && output->shown_frame != frame)
          present_on(egl, *output, scene, frame, options.show_fps ? &fps : nullptr);
    }
    if (step) {
      scene_end_frame(scene, clock);
      if (scene.finished) break;
    }
    const std::int64_t wait_us =
        frames_left && any_ready ? next_frame_us - monotonic_us() : kLongestWaitUs;
    if (!wait_and_dispatch(session, signal_fd, std::min(wait_us, kLongestWaitUs))) {
      const int error = wl_display_get_error(session.display);
      std::fprintf(stderr, "velmora-wayland: lost the connection to the compositor (%s)\n",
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
  Options options;
  std::string error;
  switch (parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    case ParseResult::help:
      std::fputs(kUsage, stdout);
      return 0;
    case ParseResult::bad:
      std::fprintf(stderr, "velmora-wayland: %s\n", error.c_str());
      std::fputs(kUsage, stderr);
      return 1;
    case ParseResult::run:
      break;
  }
  StopSignals signals;
  if (!install_stop_signals(signals)) {
    std::fprintf(stderr, "velmora-wayland: cannot set up its signal handlers\n");
    return 1;
  }
  // A broken connection is reported by the library's calls; the signal would end it silently.
  signal(SIGPIPE, SIG_IGN);

  WaylandSession session;
  EglContext egl;
  std::string problem;
  if (!session_connect(session, problem) || !egl_open(session.display, egl, problem)) {
    std::fprintf(stderr, "velmora-wayland: %s\n", problem.c_str());
    egl_close(egl);
    session_disconnect(session);
    return 1;
  }
  const int status = run(session, egl, options, signals.pipe_fds[0]);
  session_drop_surfaces(session, egl);
  egl_close(egl);
  session_disconnect(session);
  end_by_stop_signal_if_any();
  return status;
}
