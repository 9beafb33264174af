// The pixmap velmora draws each frame on, copied to the window when finished, so that the X server
// is never held by the GL library (see Canvas).
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "renderer/x11/x_window.h"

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

// Frees the canvas's pixmaps and drawing context; the canvas is empty after.
void free_canvas(Display* display, Canvas& canvas);

// A canvas of width x height for the target's visual, made current with the context; the one it
// replaces is freed once the new one is current. False, the old one kept, when the server cannot
// make one (a size beyond its means), or when an X error has already come (the window has gone).
bool fit_canvas(Display* display, const Target& target, GLXContext context, int width,
                int height, Canvas& canvas);

// Puts the finished frame on the window: the GL library's drawing reaches the pixmap first.
void show_canvas(Display* display, const Canvas& canvas, Window window);
