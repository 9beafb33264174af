// The canvas: made at the window's size, made current with the context, and shown.
#include "renderer/x11/x_canvas.h"

#include <GL/gl.h>

#include <algorithm>

#include "renderer/x11/x_errors.h"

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
  if (x_error_seen()) return false;
  fresh.pixmap = XCreatePixmap(display, root, static_cast<unsigned>(fresh.width),
                               static_cast<unsigned>(fresh.height),
                               static_cast<unsigned>(target.visual->depth));
  XGCValues values = {};
  values.graphics_exposures = False;  // a copy sends no NoExpose event back
  fresh.copier = XCreateGC(display, fresh.pixmap, GCGraphicsExposures, &values);
  fresh.gl_pixmap = glXCreateGLXPixmap(display, target.visual, fresh.pixmap);
  XSync(display, False);
  if (x_error_seen()) {
    forget_x_errors();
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
