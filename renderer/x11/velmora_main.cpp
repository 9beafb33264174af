// velmora: the scene as a program of the X screensaver framework. It draws through GLX on a window
// of its own, on the framework's window (-root) or on any window named by id, pausing a set delay
// after each frame (one minute at most); SIGTERM or SIGINT, a closed or destroyed window end it.
//
// Two environment settings replace the clock for tests that compare frames: VELMORA_FRAME_RATE=F
// gives frame n the clock reading of n / F seconds, and VELMORA_LAST_FRAME=N stops drawing after
// frame N, leaving it on the window.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "renderer/frame_clock.h"
#include "renderer/monitor_layout.h"
#include "renderer/scene.h"
#include "renderer/shell/fps_readout.h"
#include "renderer/shell/frame_driver.h"
#include "renderer/shell/gl_limits.h"
#include "renderer/shell/stop_signals.h"
#include "renderer/x11/options.h"

namespace {

constexpr int kLongestWaitMs = 100;  // how long a pause goes without looking at the window

// --- X errors: the window can vanish at any time; an error means it has, and ends the loop ---
bool x_error_seen = false;

int on_x_error(Display*, XErrorEvent*) {
  x_error_seen = true;
  return 0;
}

// The monotonic clock, in microseconds.
std::int64_t monotonic_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The window drawn on, and whether it is the program's own.
struct Target {
  Window window = 0;
  bool own = false;
  XVisualInfo* visual = nullptr;
  Atom delete_message = 0;
  bool whole_root = false;  // the root window itself, which may span several heads
  int heads_change_event = -1;  // RandR's screen change event, when asked for on the root
};

XVisualInfo* choose_own_visual(Display* display) {
  int with_depth_24[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                         GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
  int any_depth[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1,
                     GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 1, None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), with_depth_24);
  if (!visual) visual = glXChooseVisual(display, DefaultScreen(display), any_depth);
  return visual;
}

// The heads of the screen as Xinerama reports them; none without Xinerama.
std::vector<ScreenRect> xinerama_heads(Display* display) {
  int event_base = 0, error_base = 0;
  if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display))
    return {};
  int count = 0;
  XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
  std::vector<ScreenRect> heads;
  for (int i = 0; i < count; ++i)
    heads.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
  if (screens) XFree(screens);
  return heads;
}

// What window managers and session tools read of the own window: its name, WM_CLASS ("velmora",
// "Velmora"), the command and machine that made it, where -geometry asked for it, its _NET_WM_PID,
// and that it answers WM_DELETE_WINDOW.
void set_own_window_properties(Display* display, Target& target, const Geometry& geometry,
                               const WindowPlace& place, char** argv, int argc) {
  char name[] = "Velmora";
  char* name_list[] = {name};
  XTextProperty title = {};
  XStringListToTextProperty(name_list, 1, &title);

  XSizeHints* size = XAllocSizeHints();
  size->flags = (geometry.has_size ? USSize : PSize) |
                (geometry.has_position ? USPosition : PPosition);
  size->x = place.x;
  size->y = place.y;
  size->width = static_cast<int>(place.width);
  size->height = static_cast<int>(place.height);
  XClassHint* klass = XAllocClassHint();
  char res_name[] = "velmora", res_class[] = "Velmora";
  klass->res_name = res_name;
  klass->res_class = res_class;
  XSetWMProperties(display, target.window, &title, &title, argv, argc, size, nullptr, klass);
  XFree(klass);
  XFree(size);
  XFree(title.value);

  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, target.window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  target.delete_message = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, target.window, &target.delete_message, 1);
}

bool open_own_window(Display* display, const Geometry& geometry, char** argv, int argc,
                     Target& target) {
  target.visual = choose_own_visual(display);
  if (!target.visual) return false;
  const int screen = target.visual->screen;
  const Window root = RootWindow(display, screen);
  const WindowPlace place =
      own_window_place(geometry, DisplayWidth(display, screen), DisplayHeight(display, screen),
                       xinerama_heads(display));
  XSetWindowAttributes attributes = {};
  attributes.colormap = XCreateColormap(display, root, target.visual->visual, AllocNone);
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.border_pixel = 0;
  attributes.event_mask = KeyPressMask | StructureNotifyMask;
  target.window = XCreateWindow(display, root, place.x, place.y, place.width, place.height, 0,
                                target.visual->depth, InputOutput, target.visual->visual,
                                CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  target.own = true;
  set_own_window_properties(display, target, geometry, place, argv, argc);
  XMapWindow(display, target.window);
  return true;
}

// Someone else's window: only its visual is looked at; nothing of it is changed and no input is
// selected on it (on the whole root only the changes of its heads, see watch_heads).
bool use_foreign_window(Display* display, Window window, Target& target, std::string& problem) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    problem = "no such window";
    return false;
  }
  XVisualInfo wanted = {};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  target.visual = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
  int use_gl = 0, rgba = 0;
  if (target.visual) {
    glXGetConfig(display, target.visual, GLX_USE_GL, &use_gl);
    glXGetConfig(display, target.visual, GLX_RGBA, &rgba);
  }
  if (!use_gl || !rgba) {
    problem = "no GLX visual: the window's visual does not support OpenGL";
    return false;
  }
  target.window = window;
  return true;
}

// The window's current size; false once it is gone.
bool window_size(Display* display, Window window, int& width, int& height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

// The drawable the scene is drawn on: a pixmap of the program's own, of the window's size, whose
// finished frames are copied to the window. The GL library asks the server for its drawable's
// size at the first drawing after the context is made current and after each frame; asked about
// a window another client had just destroyed, it took the size from uninitialised memory and
// corrupted the heap. No other client has reason to free this pixmap, and a copy to a window that
// has gone is only an X error, which ends the loop. So the server is never held: a stopped or
// slow program keeps no other client waiting.
struct Canvas {
  Pixmap pixmap = 0;
  GLXPixmap gl_pixmap = 0;
  GC copier = nullptr;
  int width = 0, height = 0;
};

void free_canvas(Display* display, Canvas& canvas) {
  if (canvas.gl_pixmap) glXDestroyGLXPixmap(display, canvas.gl_pixmap);
  if (canvas.pixmap) XFreePixmap(display, canvas.pixmap);
  if (canvas.copier) XFreeGC(display, canvas.copier);
  canvas = Canvas();
}

// A canvas of width x height for the target's visual, made current with the context; the one it
// replaces is freed once the new one is current. False, the old one kept, when the server cannot
// make one (a size beyond its means), or when an X error has already come (the window has gone).
bool fit_canvas(Display* display, const Target& target, GLXContext context, int width,
                int height, Canvas& canvas) {
  if (canvas.pixmap && width == canvas.width && height == canvas.height) return true;
  Canvas fresh;
  fresh.width = std::max(width, 1);
  fresh.height = std::max(height, 1);
  const Window root = RootWindow(display, target.visual->screen);
  XSync(display, False);  // an error from before is not the new canvas's
  if (x_error_seen) return false;
  fresh.pixmap = XCreatePixmap(display, root, static_cast<unsigned>(fresh.width),
                               static_cast<unsigned>(fresh.height),
                               static_cast<unsigned>(target.visual->depth));
  XGCValues values = {};
  values.graphics_exposures = False;  // a copy sends no NoExpose event back
  fresh.copier = XCreateGC(display, fresh.pixmap, GCGraphicsExposures, &values);
  fresh.gl_pixmap = glXCreateGLXPixmap(display, target.visual, fresh.pixmap);
  XSync(display, False);
  if (x_error_seen) {
    x_error_seen = false;
    free_canvas(display, fresh);
    XSync(display, False);
    return false;
  }
  if (!glXMakeCurrent(display, fresh.gl_pixmap, context)) {
    free_canvas(display, fresh);
    return false;
  }
  // A pixmap has its front buffer only, whatever the visual says.
  glDrawBuffer(GL_FRONT);
  glReadBuffer(GL_FRONT);
  free_canvas(display, canvas);
  canvas = fresh;
  return true;
}

// Puts the finished frame on the window: the GL library's drawing reaches the pixmap first.
void show_canvas(Display* display, const Canvas& canvas, Window window) {
  glXWaitGL();
  XCopyArea(display, canvas.pixmap, window, canvas.copier, 0, 0,
            static_cast<unsigned>(canvas.width), static_cast<unsigned>(canvas.height), 0, 0);
  XFlush(display);
}

bool own_window_destroyed = false;  // by someone else, while it ran

// On the whole root the heads can change while it runs (a monitor plugged in, mirrored, moved):
// RandR tells of a new screen configuration, and the server of a new set of monitors only by a
// ConfigureNotify of the root. Without RandR the heads stay as the server started.
void watch_heads(Display* display, Target& target) {
  int event_base = 0, error_base = 0;
  if (!target.whole_root || !XRRQueryExtension(display, &event_base, &error_base)) return;
  XRRSelectInput(display, target.window, RRScreenChangeNotifyMask);
  XSelectInput(display, target.window, StructureNotifyMask);
  target.heads_change_event = event_base + RRScreenChangeNotify;
}

// The window's size and the views of the scene in it.
struct Framing {
  int width = 0, height = 0;
  std::vector<SceneView> views;
};

// The views of the window at width x height: on the whole root one per distinct head, otherwise
// one view of the window in its current shape.
void frame_window(Display* display, const Target& target, Framing& framing, int width,
                  int height) {
  framing.width = width;
  framing.height = height;
  framing.views = target.whole_root ? head_views({0, 0, width, height}, xinerama_heads(display))
                                    : std::vector<SceneView>{whole_window_view(width, height)};
}

// A new window size, or new heads: the views are made again, each projection of its new shape.
void follow_window_size(Display* display, const Target& target, Framing& framing, int width,
                        int height, bool heads_changed) {
  if (width == framing.width && height == framing.height && !heads_changed) return;
  frame_window(display, target, framing, width, height);
}

// Events of the own window. Returns false once it should close.
bool handle_own_window_events(Display* display, const Target& target, Framing& framing) {
  bool keep = true;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Escape || key == XK_q) keep = false;
        break;
      }
      case MappingNotify:  // keys are looked up afresh after a keyboard mapping change
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      case ConfigureNotify:
        follow_window_size(display, target, framing, event.xconfigure.width,
                           event.xconfigure.height, false);
        break;
      case DestroyNotify:
        own_window_destroyed = true;
        keep = false;
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == target.delete_message) keep = false;
        break;
      default:
        break;
    }
  }
  return keep;
}

// Events queued for the program while it draws on a foreign window: only the heads' changes were
// asked for there, but every client is sent some unasked (MappingNotify when the pointer or
// keyboard mapping changes). They are read and dropped; left queued, they would keep the wait
// from ever waiting. True when the heads have changed.
bool drop_queued_events(Display* display, const Target& target) {
  bool heads_changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == target.heads_change_event || event.type == ConfigureNotify) {
      XRRUpdateConfiguration(&event);
      heads_changed = true;
    }
  }
  return heads_changed;
}

// A foreign window is only looked at: gone, or resized.
bool follow_foreign_window(Display* display, const Target& target, Framing& framing) {
  XSync(display, False);  // errors of the last frame's drawing arrive now
  const bool heads_changed = drop_queued_events(display, target);
  int width = 0, height = 0;
  if (x_error_seen || !window_size(display, target.window, width, height)) return false;
  follow_window_size(display, target, framing, width, height, heads_changed);
  return true;
}

// Waits up to `wait_us` for an X event or a stop signal.
void wait_for_events(Display* display, std::int64_t wait_us) {
  if (XPending(display) > 0 || stop_signal()) return;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
  timespec timeout = {static_cast<time_t>(wait_us / 1000000),
                      static_cast<long>(wait_us % 1000000) * 1000};
  ppoll(fds, 2, &timeout, nullptr);
  drain_stop_signal_fd();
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
  if (!window_size(display, target.window, width, height) || x_error_seen ||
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
    if (!keep || stop_signal() || x_error_seen) break;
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
      if (!x_error_seen) {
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
  if (target.own && !own_window_destroyed && !x_error_seen) XDestroyWindow(display, target.window);
  XSync(display, False);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  switch (parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    case ParseResult::help:
      std::fputs(x11_usage().c_str(), stdout);
      return 0;
    case ParseResult::bad:
      std::fprintf(stderr, "velmora: %s\n", error.c_str());
      std::fputs(x11_usage().c_str(), stderr);
      return 1;
    case ParseResult::run:
      break;
  }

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
  XSetErrorHandler(on_x_error);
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
