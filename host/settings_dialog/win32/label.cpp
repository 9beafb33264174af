// The dialog's label: text in its font, or a picture at its top-left corner, over either the parent
// (a transparent background) or a solid colour. Any mouse button pressed on it reaches the parent as
// kMouseDown at once; a left press and release over it as kClicked. The second press of a double-click
// is a press but starts no click, so a double-click clicks once.
#include <string>

#include "host/settings_dialog/win32/controls.h"

namespace dialog_controls {

namespace {

struct LabelState {
  HFONT font = nullptr;
  HBITMAP picture = nullptr;
  HCURSOR cursor = nullptr;
  bool solid = false;
  COLORREF background = 0;
  bool size_to_picture = false;
  bool tracking = false;
};

void Notify(HWND w, WORD code) {
  SendMessageW(GetParent(w), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), code),
               reinterpret_cast<LPARAM>(w));
}

// A label that sizes itself to its text keeps its top-left corner and takes the text's extent.
void FitToText(HWND w, const LabelState& s) {
  if (!(GetWindowLongW(w, GWL_STYLE) & kLabelAutoSize)) return;
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
  RECT r = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  SetWindowPos(w, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintLabel(HWND w, const LabelState& s, HDC target) {
  RECT r;
  GetClientRect(w, &r);
  HDC dc = CreateCompatibleDC(target);
  HBITMAP canvas = CreateCompatibleBitmap(target, r.right > 0 ? r.right : 1, r.bottom > 0 ? r.bottom : 1);
  HGDIOBJ old_canvas = SelectObject(dc, canvas);

  if (s.solid) {
    HBRUSH brush = CreateSolidBrush(s.background);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  } else {
    PaintParentBackground(w, dc);
  }

  if (s.picture) {
    BITMAP info;
    GetObjectW(s.picture, sizeof info, &info);
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, s.picture);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
    HGDIOBJ old_font = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const DWORD style = GetWindowLongW(w, GWL_STYLE);
    const UINT lines = (style & kLabelAutoSize) ? DT_SINGLELINE : DT_WORDBREAK | DT_EDITCONTROL;
    DrawTextW(dc, text.c_str(), -1, &r,
              ((style & kLabelCentre) ? DT_CENTER : DT_LEFT) | lines | DT_NOPREFIX);
    SelectObject(dc, old_font);
  }

  BitBlt(target, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old_canvas);
  DeleteObject(canvas);
  DeleteDC(dc);
}

LRESULT CALLBACK LabelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LabelState* s = ControlState<LabelState>(w, msg);
  LRESULT painted = 0;
  if (HandlePaintMessage(w, msg, wp, [w, s](HDC dc) { PaintLabel(w, *s, dc); }, &painted))
    return painted;
  switch (msg) {
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      FitToText(w, *s);
      if (LOWORD(lp)) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcW(w, msg, wp, lp);
      FitToText(w, *s);
      InvalidateRect(w, nullptr, FALSE);
      return r;
    }
    case kSetPicture:
      s->picture = reinterpret_cast<HBITMAP>(lp);
      if (s->picture && s->size_to_picture) {
        BITMAP info;
        GetObjectW(s->picture, sizeof info, &info);
        SetWindowPos(w, nullptr, 0, 0, info.bmWidth, info.bmHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case kSetCursor:
      s->cursor = reinterpret_cast<HCURSOR>(lp);
      return 0;
    case kSetBackground:
      s->solid = wp != 0;
      s->background = static_cast<COLORREF>(lp);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case kSizeToPicture:
      s->size_to_picture = wp != 0;
      return 0;
    case WM_LBUTTONDOWN:
      s->tracking = true;
      SetCapture(w);
      Notify(w, kMouseDown);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      Notify(w, kMouseDown);
      return 0;
    case WM_LBUTTONUP: {
      if (!s->tracking) return 0;
      s->tracking = false;
      ReleaseCapture();
      RECT r;
      GetClientRect(w, &r);
      POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (PtInRect(&r, p)) Notify(w, kClicked);  // may destroy us: last
      return 0;
    }
    case WM_CAPTURECHANGED:
      s->tracking = false;
      return 0;
    case WM_SETCURSOR:
      if (ShowAppPointer(w)) return TRUE;
      if (s->cursor) {
        SetCursor(s->cursor);
        return TRUE;
      }
      break;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

void RegisterLabel(HINSTANCE instance) {
  RegisterControlClass(instance, kLabelClass, LabelProc, CS_DBLCLKS);
}

}  // namespace dialog_controls
