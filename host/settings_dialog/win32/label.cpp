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
  // A choice label's own state.
  std::wstring mnemonic_text;
  bool checked = false;
  bool show_accel = false, show_focus = false;  // the keyboard cues, hidden until shown
};

bool IsChoice(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & kLabelChoice) != 0; }

std::wstring WindowText(HWND w) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

// What the label shows and how DrawText takes it: the window text as it stands, or, for a choice
// while the keyboard cues are shown, its mnemonic text with the key underlined.
struct ShownText {
  std::wstring text;
  UINT prefix;
};

ShownText TextToShow(HWND w, const LabelState& s) {
  if (s.show_accel && !s.mnemonic_text.empty() && IsChoice(w)) return {s.mnemonic_text, 0};
  return {WindowText(w), DT_NOPREFIX};
}

void Notify(HWND w, WORD code) {
  SendMessageW(GetParent(w), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), code),
               reinterpret_cast<LPARAM>(w));
}

// A label that sizes itself to its text keeps its top-left corner and takes the text's extent.
void FitToText(HWND w, const LabelState& s) {
  if (!(GetWindowLongW(w, GWL_STYLE) & kLabelAutoSize)) return;
  const ShownText shown = TextToShow(w, s);
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
  RECT r = {0, 0, 0, 0};
  DrawTextW(dc, shown.text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | shown.prefix);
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
    const ShownText shown = TextToShow(w, s);
    HGDIOBJ old_font = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const DWORD style = GetWindowLongW(w, GWL_STYLE);
    const UINT lines = (style & kLabelAutoSize) ? DT_SINGLELINE : DT_WORDBREAK | DT_EDITCONTROL;
    DrawTextW(dc, shown.text.c_str(), -1, &r,
              ((style & kLabelCentre) ? DT_CENTER : DT_LEFT) | lines | shown.prefix);
    SelectObject(dc, old_font);
  }
  if (s.show_focus && IsChoice(w) && GetFocus() == w) DrawFocusRect(dc, &r);

  BitBlt(target, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old_canvas);
  DeleteObject(canvas);
  DeleteDC(dc);
}

// The messages only a choice label answers. True, with the answer in *result, when it took one.
bool HandleChoiceMessage(HWND w, LabelState& s, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_GETDLGCODE:  // a radio button that moves along its group itself
      *result = DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS;
      return true;
    case BM_GETCHECK:
      *result = s.checked ? BST_CHECKED : BST_UNCHECKED;
      return true;
    case BM_SETCHECK: {
      const bool checked = wp == BST_CHECKED;
      const LONG style = GetWindowLongW(w, GWL_STYLE);
      SetWindowLongW(w, GWL_STYLE, checked ? style | WS_TABSTOP : style & ~WS_TABSTOP);
      if (checked != s.checked) {
        s.checked = checked;
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, w, OBJID_CLIENT, CHILDID_SELF);
      }
      return true;
    }
    case BM_CLICK:
      Notify(w, kChosenByKey);
      return true;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) Notify(w, kChosenByKey);
      else if (wp == VK_DOWN || wp == VK_RIGHT) Notify(w, kStepNext);
      else if (wp == VK_UP || wp == VK_LEFT) Notify(w, kStepPrevious);
      else return false;
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(w, nullptr, FALSE);
      if (msg == WM_SETFOCUS) NotifyWinEvent(EVENT_OBJECT_FOCUS, w, OBJID_CLIENT, CHILDID_SELF);
      return true;
    case WM_UPDATEUISTATE: {
      const WORD action = LOWORD(wp), flags = HIWORD(wp);
      if (action == UIS_SET || action == UIS_CLEAR) {
        if (flags & UISF_HIDEACCEL) s.show_accel = action == UIS_CLEAR;
        if (flags & UISF_HIDEFOCUS) s.show_focus = action == UIS_CLEAR;
        FitToText(w, s);
        InvalidateRect(w, nullptr, FALSE);
      }
      return true;
    }
    case kSetMnemonicText:
      s.mnemonic_text = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
      FitToText(w, s);
      InvalidateRect(w, nullptr, FALSE);
      return true;
    case kGetMnemonic:
      *result = MnemonicOf(s.mnemonic_text.c_str());
      return true;
    case WM_GETOBJECT:
      *result = ChoiceAccessibleObject(w, wp, lp);
      return true;
  }
  return false;
}

LRESULT CALLBACK LabelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LabelState* s = ControlState<LabelState>(w, msg);
  LRESULT painted = 0;
  if (HandlePaintMessage(w, msg, wp, [w, s](HDC dc) { PaintLabel(w, *s, dc); }, &painted))
    return painted;
  if (s && IsChoice(w) && HandleChoiceMessage(w, *s, msg, wp, lp, &painted)) return painted;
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

wchar_t MnemonicOf(const wchar_t* text) {
  for (const wchar_t* c = text; c[0] && c[1]; ++c) {
    if (c[0] != L'&') continue;
    if (c[1] != L'&') return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
                               CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c[1])))));
    ++c;  // "&&" is a plain '&'
  }
  return 0;
}

void RegisterLabel(HINSTANCE instance) {
  RegisterControlClass(instance, kLabelClass, LabelProc, CS_DBLCLKS);
}

}  // namespace dialog_controls
