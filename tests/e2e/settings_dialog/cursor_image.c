// cursor_image: prints {"hotspot": [x, y], "size": [w, h]} of the mouse pointer the X display
// ($DISPLAY) shows now, so a test can tell which pointer a Windows program set under Wine.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) return 1;
  printf("{\"hotspot\": [%d, %d], \"size\": [%d, %d]}\n", cursor->xhot, cursor->yhot,
         cursor->width, cursor->height);
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}
