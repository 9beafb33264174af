// velmora: the scene as a program of the X screensaver framework. It draws through GLX on a window
// of its own, on the framework's window (-root) or on any window named by id, pausing a set delay
// after each frame (one minute at most); SIGTERM or SIGINT, a closed or destroyed window end it.
//
// Two environment settings replace the clock for tests that compare frames: VELMORA_FRAME_RATE=F
// gives frame n the clock reading of n / F seconds, and VELMORA_LAST_FRAME=N stops drawing after
// frame N, leaving it on the window.
//
// This file is the program's start and its frame loop; the window, the canvas, the heads, the
// events and the X errors are each in their own file beside it.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "renderer/scene.h"
#include "renderer/shell/fps_readout.h"
#include "renderer/shell/frame_driver.h"
#include "renderer/shell/gl_limits.h"
#include "renderer/shell/stop_signals.h"
#include "renderer/x11/options.h"
#include "renderer/x11/x_canvas.h"
#include "renderer/x11/x_errors.h"
#include "renderer/x11/x_events.h"
#include "renderer/x11/x_heads.h"
#include "renderer/x11/x_window.h"

namespace {

constexpr int kLongestWaitMs = 100;  // how long a pause goes without looking at the window

// The monotonic clock, in microseconds.
std::int64_t monotonic_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int run(Display* display, const Options& options, Target& target) {
  GLXContext context = glXCreateContext(display, target.visual, nullptr, True);
  if (!context) {
    std::fprintf(stderr, "velmora: cannot create an OpenGL context on this visual\n");
    return 1;
  }
  int width = 0, height = 0;
  Canvas canvas;
  // A canvas of one pixel makes the context current, so that the GL library's limits are known
  // before a canvas of the window's size is asked of it.
  if (!window_size(display, target.window, width, height) || x_error_seen() ||
      !fit_canvas(display, target, context, 1, 1, canvas)) {
    std::fprintf(stderr, "velmora: cannot draw on the window 0x%lx\n", target.window);
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    free_canvas(display, canvas);
    return 1;
  }
  const DrawLimits limits = gl_draw_limits();
  if (!fits_gl(width, height, limits, "velmora")) {
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    free_canvas(display, canvas);
    if (target.own) XDestroyWindow(display, target.window);
    XSync(display, False);
    return 1;
  }
  watch_heads(display, target);
  Framing framing;
  frame_window(display, target, framing, width, height);

  FrameDriver driver =
      frame_driver_start(fixed_rate_from_environment(), options.delay_us, monotonic_us());
  FpsReadout fps;
  SceneState scene;
  bool keep = scene_init(scene);
  int status = 0;

  while (keep && !stop_signal()) {
    keep = target.own ? handle_own_window_events(display, target, framing)
                      : follow_foreign_window(display, target, framing);
    if (!keep || stop_signal() || x_error_seen()) break;
    if (!fits_gl(framing.width, framing.height, limits, "velmora")) {
      status = 1;
      break;
    }

    const std::int64_t now_us = monotonic_us();
    const std::int64_t wait_us = frame_wait_us(driver, now_us);
    if (wait_us > 0) {
      wait_for_events(display, std::min<std::int64_t>(wait_us, kLongestWaitMs * 1000));
      continue;
    }
    if (!fit_canvas(display, target, context, framing.width, framing.height, canvas)) {
      if (!x_error_seen()) {
        std::fprintf(stderr, "velmora: cannot draw on the window 0x%lx at %dx%d\n", target.window,
                     framing.width, framing.height);
        status = 1;
      }
      break;
    }
    keep = frame_draw(driver, scene, framing.views.data(), static_cast<int>(framing.views.size()),
                      now_us);
    if (keep && options.show_fps) {
      fps.count_frame(driver_seconds(driver, monotonic_us()));
      glViewport(0, 0, framing.width, framing.height > 0 ? framing.height : 1);
      fps.draw(framing.width, framing.height);
    }
    if (!keep) break;  // the scene has finished: its last frame is not shown
    show_canvas(display, canvas, target.window);
    frame_shown(driver, monotonic_us());
  }

  scene_shutdown(scene);
  glXMakeCurrent(display, None, nullptr);
  glXDestroyContext(display, context);
  free_canvas(display, canvas);
  if (target.own && !target.destroyed && !x_error_seen()) XDestroyWindow(display, target.window);
  XSync(display, False);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  const ParseResult parsed =
      parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error);
  if (parsed != ParseResult::run) return answer_command_line(parsed, "velmora", x11_usage(), error);

  if (!install_stop_signals()) {
    std::fprintf(stderr, "velmora: cannot set up its signal handlers\n");
    return 1;
  }
  const char* display_name = options.display.empty() ? nullptr : options.display.c_str();
  Display* display = XOpenDisplay(display_name);
  if (!display) {
    std::fprintf(stderr, "velmora: cannot open the display %s\n", XDisplayName(display_name));
    return 1;
  }
  watch_x_errors();
  int glx_error = 0, glx_event = 0;
  if (!glXQueryExtension(display, &glx_error, &glx_event)) {
    std::fprintf(stderr, "velmora: no GLX visual: the display has no GLX extension\n");
    return 1;
  }

  Target target;
  std::string problem;
  bool ready = false;
  if (options.target == DrawTarget::own_window) {
    ready = open_own_window(display, options.geometry, argv, argc, target);
    if (!ready) problem = "no GLX visual: no double-buffered RGBA visual with a depth buffer";
  } else {
    Window window = options.window_id;
    if (options.target == DrawTarget::root) {
      std::uint32_t id = 0;
      const char* named = std::getenv("XSCREENSAVER_WINDOW");
      window = named && parse_window_id(named, id) && id != 0 ? id : DefaultRootWindow(display);
      target.whole_root = window == DefaultRootWindow(display);
    }
    ready = use_foreign_window(display, window, target, problem);
    if (!ready) {
      std::fprintf(stderr, "velmora: %s (window 0x%lx)\n", problem.c_str(), window);
      return 1;
    }
  }
  if (!ready) {
    std::fprintf(stderr, "velmora: %s\n", problem.c_str());
    return 1;
  }

  const int status = run(display, options, target);
  XFree(target.visual);
  XCloseDisplay(display);
  end_by_stop_signal_if_any();
  return status;
}
