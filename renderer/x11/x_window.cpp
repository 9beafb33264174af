// The own window (its visual, size, place and properties) and the checks of a foreign one.
#include "renderer/x11/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "renderer/x11/x_heads.h"

namespace {

XVisualInfo* choose_own_visual(Display* display) {
  int with_depth_24[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                         GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
  int any_depth[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1,
                     GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 1, None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), with_depth_24);
  if (!visual) visual = glXChooseVisual(display, DefaultScreen(display), any_depth);
  return visual;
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

}  // namespace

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
  if (attributes.c_class == InputOnly) {  // it takes input only: nothing drawn on it would show
    problem = "an InputOnly window shows nothing drawn on it";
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
