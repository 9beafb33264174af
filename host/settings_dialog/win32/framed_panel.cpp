// The dialog's framed panel: a container in the dialog's background colour with a black one-pixel
// border around a rectangle that stops kShadowDepth pixels short of its right and bottom edges, and
// a soft shadow of 50 % opacity in that margin. It also draws the two outlines of the etched title.
// Children are placed relative to its top-left corner and move with it.
#include "host/settings_dialog/win32/controls.h"

namespace dialog_controls {

namespace {

constexpr double kShadowOpacity = 0.5;

struct PanelState {
  RECT outline[2] = {};
  bool outline_set[2] = {false, false};
};

PanelState* StateOf(HWND w) { return reinterpret_cast<PanelState*>(GetWindowLongPtrW(w, 0)); }

COLORREF Darken(COLORREF c, double by) {
  const double keep = 1.0 - by;
  return RGB(static_cast<int>(GetRValue(c) * keep + 0.5), static_cast<int>(GetGValue(c) * keep + 0.5),
             static_cast<int>(GetBValue(c) * keep + 0.5));
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

void PaintPanel(HWND w, HDC dc) {
  const PanelState& s = *StateOf(w);
  RECT r;
  GetClientRect(w, &r);
  const COLORREF background = kDialogBackground;
  HBRUSH fill = CreateSolidBrush(background);
  FillRect(dc, &r, fill);
  DeleteObject(fill);

  // The shadow: the framed rectangle moved kShadowDepth right and down, seen only in the margin,
  // fading out over its last pixels so that its edges are soft.
  const int width = r.right, height = r.bottom, d = kShadowDepth;
  for (int y = d; y < height; ++y) {
    for (int x = d; x < width; ++x) {
      if (x < width - d && y < height - d) continue;
      int edge = width - x;
      if (height - y < edge) edge = height - y;
      if (x - d + 1 < edge) edge = x - d + 1;
      if (y - d + 1 < edge) edge = y - d + 1;
      const double soft = edge >= d ? 1.0 : static_cast<double>(edge) / d;
      SetPixelV(dc, x, y, Darken(background, kShadowOpacity * soft));
    }
  }
  Frame(dc, RECT{0, 0, width - d, height - d}, RGB(0, 0, 0));

  // The title's outlines: black, then white one pixel right of and below it.
  const COLORREF outline_colour[2] = {RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF)};
  for (int i = 0; i < 2; ++i) {
    if (s.outline_set[i]) Frame(dc, s.outline[i], outline_colour[i]);
  }
}

LRESULT CALLBACK PanelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  PanelState* s = ControlState<PanelState>(w, msg);
  LRESULT painted = 0;
  if (HandlePaintMessage(w, msg, wp, [w](HDC dc) { PaintPanel(w, dc); }, &painted)) return painted;
  switch (msg) {
    case kSetOutline:
      if (wp < 2) {
        s->outline[wp] = *reinterpret_cast<const RECT*>(lp);
        s->outline_set[wp] = true;
        InvalidateRect(w, nullptr, TRUE);
      }
      return 0;
    case kGetOutline:
      if (wp < 2) *reinterpret_cast<RECT*>(lp) = s->outline[wp];
      return 0;
    case WM_COMMAND:  // the controls inside belong to the dialog
      return SendMessageW(GetParent(w), msg, wp, lp);
    case WM_SETCURSOR:
      if (ShowAppPointer(w)) return TRUE;
      break;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

void RegisterFramedPanel(HINSTANCE instance) {
  RegisterControlClass(instance, kFramedPanelClass, PanelProc, 0);
}

}  // namespace dialog_controls
