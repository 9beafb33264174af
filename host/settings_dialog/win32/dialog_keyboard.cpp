// The settings dialog's keyboard: the choices as one group of radio buttons (tab stop, arrows,
// access keys), the keyboard cues shown on the first use of the keys, Enter, and where the focus
// goes when the dialog opens or comes back to the front.
#include "host/settings_dialog/win32/dialog_window.h"

namespace settings_dialog_window {

// Tab reaches the group on its checked choice; with none checked (a kind beyond the three), on
// the top one.
void DialogWindow::KeepOneChoiceTabStop() {
  bool any_checked = false;
  for (int kind = 0; kind < 3; ++kind) {
    any_checked |= SendMessageW(Control(kSelectorLabel0 + kind), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  for (int kind = 0; kind < 3; ++kind) {
    HWND choice = Control(kSelectorLabel0 + kind);
    const bool stop = any_checked ? SendMessageW(choice, BM_GETCHECK, 0, 0) == BST_CHECKED
                                  : kind == kChoicesTopDown[0];
    const LONG style = GetWindowLongW(choice, GWL_STYLE);
    SetWindowLongW(choice, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

// A choice pressed with the mouse or the keyboard selects its kind and takes the focus, as a
// radio button does; the arrow keys select the next or previous choice, round the group.
void DialogWindow::ChoiceCommand(int kind, WORD code) {
  if (code == kStepNext || code == kStepPrevious) {
    int at = 0;
    while (kChoicesTopDown[at] != kind) ++at;
    kind = kChoicesTopDown[(at + (code == kStepNext ? 1 : 2)) % 3];
  }
  dialog_.SelectorMouseDown(kind);
  if (window_) SetFocus(Control(kSelectorLabel0 + kind));
}

// The cues appear on the first use of the keyboard, and not from the start even where the system
// asks to underline access keys always (Wine's default): a mouse user sees the dialog as it has
// always looked.
void DialogWindow::ShowKeyboardCues() {
  if (cues_shown_) return;
  cues_shown_ = true;
  for (int kind = 0; kind < 3; ++kind) {
    SendMessageW(Control(kSelectorLabel0 + kind), WM_UPDATEUISTATE,
                 MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
  }
}

// Keys the dialog itself answers before the dialog manager sees them: any use of the keyboard
// for moving shows the cues; a choice's mnemonic (with Alt, or alone where the focused control
// takes no characters) chooses it. True when the message was taken.
bool DialogWindow::TakeKeyboardMessage(const MSG& msg) {
  if (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)) return false;
  if ((msg.message == WM_KEYDOWN &&
       (msg.wParam == VK_TAB || (msg.wParam >= VK_LEFT && msg.wParam <= VK_DOWN))) ||
      msg.message == WM_SYSKEYDOWN) {
    ShowKeyboardCues();
  }
  const bool with_alt = msg.message == WM_SYSCHAR;
  if (!with_alt && msg.message != WM_CHAR) return false;
  if (!with_alt && (SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam,
                                 reinterpret_cast<LPARAM>(&msg)) & DLGC_WANTCHARS)) {
    return false;
  }
  const auto typed = static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
      CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(msg.wParam)))));
  for (int kind = 0; kind < 3; ++kind) {
    HWND choice = Control(kSelectorLabel0 + kind);
    if (typed && SendMessageW(choice, kGetMnemonic, 0, 0) == typed && IsWindowEnabled(choice)) {
      ShowKeyboardCues();
      ChoiceCommand(kind, kChosenByKey);
      return true;
    }
  }
  return false;
}

// Enter: the focused push button is the default one, as in any dialog; elsewhere it is Set.
void DialogWindow::PressDefaultButton() {
  HWND focus = GetFocus();
  wchar_t cls[64] = L"";
  if (focus && IsChild(window_, focus)) GetClassNameW(focus, cls, 64);
  if (lstrcmpW(cls, kPushButtonClass) == 0) {
    SendMessageW(focus, BM_CLICK, 0, 0);  // refused while disabled
  } else {
    dialog_.SetClick();
  }
}

void DialogWindow::FocusFirstOrLast() {
  HWND to = last_focus_;
  if (!to || !IsWindow(to) || !IsWindowEnabled(to) || !IsWindowVisible(to)) {
    to = GetNextDlgTabItem(window_, nullptr, FALSE);  // the checked choice, the first tab stop
  }
  if (to) SetFocus(to);
}

// Takes the front once more while no other window holds it; stops as soon as the dialog has it.
void DialogWindow::OpeningFocusTick() {
  HWND front = GetForegroundWindow();
  if (front == window_ || ++opening_focus_tries_ > kOpeningFocusTries ||
      (front && front != GetDesktopWindow() && front != GetShellWindow())) {
    KillTimer(window_, kOpeningFocusTimer);
    return;
  }
  SetForegroundWindow(window_);
}

}  // namespace settings_dialog_window
