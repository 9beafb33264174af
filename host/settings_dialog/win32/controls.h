// The settings dialog's own controls: a push button, a framed panel, and a label that shows text or
// a picture. Each is a child window whose window text is what it shows.
#pragma once

#include <windows.h>

namespace dialog_controls {

inline constexpr COLORREF kDialogBackground = RGB(0xE0, 0xE0, 0xE0);

inline constexpr wchar_t kPushButtonClass[] = L"VelmoraPushButton";
inline constexpr wchar_t kFramedPanelClass[] = L"VelmoraFramedPanel";
inline constexpr wchar_t kLabelClass[] = L"VelmoraLabel";

// Sent to the parent as WM_COMMAND (id, code) with the control's window as lParam.
inline constexpr WORD kClicked = BN_CLICKED;  // push button released over itself, label clicked
inline constexpr WORD kMouseDown = 0x0100;    // any mouse button pressed on a label
inline constexpr WORD kChosenByKey = 0x0101;  // a choice label: Space, its mnemonic or BM_CLICK
inline constexpr WORD kStepNext = 0x0102;     // a choice label: Down or Right pressed on it
inline constexpr WORD kStepPrevious = 0x0103; // a choice label: Up or Left pressed on it

// Label styles (low word of the window style, as for static controls).
inline constexpr DWORD kLabelCentre = 0x0001;
inline constexpr DWORD kLabelAutoSize = 0x0002;  // one line, the window sized to its text
// One of a group of choices, as a radio button: it takes the focus, answers the dialog manager as
// a radio button, keeps a checked state (BM_GETCHECK, BM_SETCHECK; the checked one of the group is
// its tab stop), passes its keys to the parent (kChosenByKey, kStepNext, kStepPrevious) and shows
// screen readers a radio button (WM_GETOBJECT). While the keyboard cues are hidden it paints
// exactly as a plain label; once they are shown (WM_UPDATEUISTATE) it paints its mnemonic text,
// with the key underlined, and a focus rectangle while it has the focus.
inline constexpr DWORD kLabelChoice = 0x0004;

// Label messages.
inline constexpr UINT kSetPicture = WM_USER + 1;      // lParam: HBITMAP shown at top-left (not owned)
inline constexpr UINT kSetCursor = WM_USER + 2;       // lParam: HCURSOR over the label
inline constexpr UINT kSetBackground = WM_USER + 3;   // wParam: 1 paints lParam (COLORREF) below
                                                      // the picture, 0 the parent (transparent)
inline constexpr UINT kSizeToPicture = WM_USER + 4;   // wParam: 1 resizes to each picture shown
inline constexpr UINT kSetMnemonicText = WM_USER + 5; // lParam: const wchar_t*, the text with '&'
                                                      // before its key (copied)
inline constexpr UINT kGetMnemonic = WM_USER + 6;     // the choice's key, upper case; 0 for none

// Framed panel: the two title outlines, in the panel's pixels.
inline constexpr UINT kSetOutline = WM_USER + 10;     // wParam: index 0 or 1; lParam: RECT*
inline constexpr UINT kGetOutline = WM_USER + 11;     // wParam: index; lParam: RECT* out
inline constexpr int kShadowDepth = 7;

void Register(HINSTANCE instance);

// The key a text marks with '&' ("&&" is a plain '&'), upper case; 0 when it marks none.
wchar_t MnemonicOf(const wchar_t* text);

// The accessible object of a choice label: a radio button with the label's text as its name, its
// checked state, and its mnemonic as the keyboard shortcut. For the label's WM_GETOBJECT.
LRESULT ChoiceAccessibleObject(HWND label, WPARAM wp, LPARAM lp);

// A control's state lives in the one slot of its window data: made when the window is created and
// freed when it is destroyed. Called first in a control's window procedure; null before creation
// and once destroyed.
template <class State>
State* ControlState(HWND w, UINT msg) {
  if (msg == WM_NCCREATE) SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(new State));
  State* s = reinterpret_cast<State*>(GetWindowLongPtrW(w, 0));
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(w, 0, 0);
    delete s;
    return nullptr;
  }
  return s;
}

// Registers one of the controls' window classes: arrow pointer, no background brush, one
// pointer-sized slot of window data for the control's state.
void RegisterControlClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style);

// The application-wide mouse pointer is the dialog's: null for the default (each control's own),
// else the cursor shown over every window of the dialog. The dialog answers this message, sent to
// it, with its pointer.
inline constexpr UINT kGetAppPointer = WM_USER + 20;
// Shows a newly set application-wide pointer at once (for null, the pointer of the control under
// the mouse).
void ShowNewAppPointer(HCURSOR cursor);
// For WM_SETCURSOR of any window of the dialog: true when the dialog's application-wide pointer is
// set and has been shown.
bool ShowAppPointer(HWND window);

// The painting messages of a control that paints every pixel itself: WM_ERASEBKGND does nothing,
// WM_PAINT and WM_PRINTCLIENT have paint(dc) draw. True, with the message's answer in *result,
// when `msg` was one of them.
template <class Paint>
bool HandlePaintMessage(HWND w, UINT msg, WPARAM wp, Paint paint, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      paint(dc);
      EndPaint(w, &ps);
      *result = 0;
      return true;
    }
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wp));
      *result = 0;
      return true;
  }
  return false;
}

// Paints what the parent shows under the child into the child's DC (for transparent controls).
void PaintParentBackground(HWND child, HDC dc);

}  // namespace dialog_controls
