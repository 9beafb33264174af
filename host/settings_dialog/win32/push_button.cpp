// The dialog's push button: a caption in the button's font, drawn raised, sunken while pressed and
// greyed when disabled. A click (press and release over it, Space, or BM_CLICK) reaches the parent
// as WM_COMMAND BN_CLICKED, and only while the button is enabled.
#include <string>

#include "host/settings_dialog/win32/controls.h"

namespace dialog_controls {

namespace {

// The two flags part ways: dragging off the button clears pressed while tracking stays set, and
// Space sets pressed without tracking.
struct ButtonState {
  HFONT font = nullptr;
  bool pressed = false;   // drawn sunken
  bool tracking = false;  // the left button went down on us
};

// Tells the parent. The parent may destroy this button in its handler, so this comes last.
void RaiseClick(HWND w) {
  // Checked here because a sent BM_CLICK arrives even at a disabled window, which gets no mouse
  // input from the system.
  if (!IsWindowEnabled(w)) return;
  SendMessageW(GetParent(w), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), kClicked),
               reinterpret_cast<LPARAM>(w));
}

std::wstring TextOf(HWND w) {
  // GetWindowTextW counts the terminator in the buffer size but not in its result: "Set" takes a
  // buffer of 4 and is cut back to 3, and an empty caption ends as an empty string.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Paint(HWND w, ButtonState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  const bool enabled = IsWindowEnabled(w);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, s.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

  RECT text_rect = r;
  if (s.pressed) OffsetRect(&text_rect, 1, 1);
  HGDIOBJ old_font = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const std::wstring text = TextOf(w);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  if (enabled) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text.c_str(), -1, &text_rect, format);
  } else {  // etched grey, as disabled controls are drawn
    // The highlight copy goes first, one pixel down and right; drawn second, it would cover parts
    // of the grey text.
    RECT shifted = text_rect;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text.c_str(), -1, &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), -1, &text_rect, format);
  }
  if (enabled && GetFocus() == w) {
    RECT focus = r;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
  EndPaint(w, &ps);
}

bool Inside(HWND w, LPARAM lp) {
  RECT r;
  GetClientRect(w, &r);
  // Under capture the pointer can be left of or above the button, so the halves are read as
  // signed: 0xFFFF is -1, not 65535. PtInRect leaves out the right and bottom edges.
  POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  return PtInRect(&r, p) != FALSE;
}

LRESULT CALLBACK ButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ButtonState* s = ControlState<ButtonState>(w, msg);
  switch (msg) {
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      // The default procedure stores the new caption first, since painting reads it back from the
      // window.
      const LRESULT r = DefWindowProcW(w, msg, wp, lp);
      InvalidateRect(w, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      // Disabling in mid-press drops the press, so a later release raises no click.
      if (!wp) s->pressed = s->tracking = false;
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case WM_ERASEBKGND:
      // Reports the background as erased, because Paint fills the whole client area itself.
      return 1;
    case WM_PAINT:
      Paint(w, *s);
      return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second quick press arrives as this message; treated as a plain press, it
    // lets a double-click click twice.
    case WM_LBUTTONDBLCLK:
      SetFocus(w);
      SetCapture(w);
      s->tracking = s->pressed = true;
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking && s->pressed != Inside(w, lp)) {
        s->pressed = !s->pressed;
        InvalidateRect(w, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP: {
      // Worked out before the flags are reset. They are reset before ReleaseCapture, which sends
      // WM_CAPTURECHANGED at once; that handler then finds nothing to cancel.
      const bool click = s->tracking && Inside(w, lp);
      s->tracking = s->pressed = false;
      ReleaseCapture();
      InvalidateRect(w, nullptr, TRUE);
      if (click) RaiseClick(w);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture lost before the release, say to another window, abandons the press without a
      // click.
      if (s->tracking) {
        s->tracking = s->pressed = false;
        InvalidateRect(w, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) {
        s->pressed = true;
        InvalidateRect(w, nullptr, TRUE);
        return 0;
      }
      break;
    case WM_KEYUP:
      // Needs the key to have gone down here: a Space pressed in another control and released on
      // this one does nothing. Auto-repeat sends many key-downs but one key-up, hence one click.
      if (wp == VK_SPACE && s->pressed) {
        s->pressed = false;
        InvalidateRect(w, nullptr, TRUE);
        RaiseClick(w);
        return 0;
      }
      break;
    case BM_CLICK:
      RaiseClick(w);
      return 0;
    case WM_SETCURSOR:
      if (ShowAppPointer(w)) return TRUE;
      break;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

void RegisterPushButton(HINSTANCE instance) {
  RegisterControlClass(instance, kPushButtonClass, ButtonProc, CS_DBLCLKS);
}

}  // namespace dialog_controls
