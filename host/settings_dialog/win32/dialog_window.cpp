// The settings dialog's window: creates the controls at their places in twips (turned into
// pixels with the screen's twips per pixel), turns window messages into calls of the dialog's
// handlers, and runs the dialog modally.
#include "host/settings_dialog/win32/dialog_window.h"

#include <objbase.h>

#include <vector>

#include "common/window_titles.h"
#include "host/settings_dialog/win32/dialog_art.h"
#include "host/settings_dialog/win32/dialog_font.h"
#include "host/settings_dialog/win32/dialog_resources.h"
#include "host/settings_dialog/win32/show_settings_dialog.h"
#include "host/texts/text_ids.h"

namespace settings_dialog_window {

DialogWindow::~DialogWindow() {
  if (window_) DestroyWindow(window_);
  if (owner_) DestroyWindow(owner_);
  for (HBITMAP b : banner_) if (b) DeleteObject(b);
  if (marker_off_) DeleteObject(marker_off_);
  if (marker_on_) DeleteObject(marker_on_);
  if (font_) DeleteObject(font_);
  if (combo_font_) DeleteObject(combo_font_);
  if (background_) DeleteObject(background_);
}

bool DialogWindow::Create() {
  // Whole twips per pixel, as the rest of the host counts them (15 at 96 dots per inch).
  tpp_x_ = screen::TwipsPerPixelX();
  tpp_y_ = screen::TwipsPerPixelY();
  dpi_y_ = screen::PixelsPerInchY();

  const DialogFont font = FontOfTable();
  const std::wstring face = PresentFace(font);
  font_ = CreateDialogFont(font, face, font.points, dpi_y_);
  combo_font_ = CreateDialogFont(font, face, font.combo_points, dpi_y_);
  background_ = CreateSolidBrush(kDialogBackground);
  auto image = [this](int id, UINT type, int w, int h) {
    return LoadImageW(instance_, MAKEINTRESOURCEW(id), type, w, h, 0);
  };
  // The markers drawn for the screen's scale, the banner's frames at its size; their boxes take
  // the pictures' size.
  const int scale = art_scale::NearestDrawnScale(dpi_y_);
  marker_off_ = static_cast<HBITMAP>(image(IDB_MARKER_OFF + 2 * scale, IMAGE_BITMAP, 0, 0));
  marker_on_ = static_cast<HBITMAP>(image(IDB_MARKER_ON + 2 * scale, IMAGE_BITMAP, 0, 0));
  banner_art_ = art_scale::BannerArtFor(dpi_y_);
  const std::vector<HBITMAP> frames = BannerFrames(instance_, banner_art_);
  for (int n = 0; n < kBannerFrames && n < int(frames.size()); ++n) banner_[n] = frames[n];
  hand_ = static_cast<HCURSOR>(image(IDC_POINTING_HAND, IMAGE_CURSOR, 0, 0));

  dialog_controls::Register(instance_);
  HICON icon = static_cast<HICON>(image(IDI_VELMORA, IMAGE_ICON, 32, 32));
  HICON small_icon = static_cast<HICON>(
      image(IDI_VELMORA, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance_;
  wc.hIcon = icon;
  wc.hIconSm = small_icon;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = background_;
  wc.lpszClassName = kDialogClass;
  RegisterClassExW(&wc);

  WNDCLASSEXW owner_class = {};
  owner_class.cbSize = sizeof owner_class;
  owner_class.lpfnWndProc = DefWindowProcW;
  owner_class.hInstance = instance_;
  owner_class.lpszClassName = kOwnerClass;
  RegisterClassExW(&owner_class);
  owner_ = CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_,
                           nullptr);

  // Fixed single border, caption with the close box only.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer = {0, 0, PixelsX(kClientWidthTwips), PixelsY(kClientHeightTwips)};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  window_ = CreateWindowExW(0, kDialogClass, Utf16(velmora::kDialogCaption).c_str(), style, 0, 0,
                            outer.right - outer.left, outer.bottom - outer.top, owner_, nullptr,
                            instance_, this);
  if (!window_) return false;
  HMENU system_menu = GetSystemMenu(window_, FALSE);
  for (UINT item : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
    DeleteMenu(system_menu, item, MF_BYCOMMAND);
  }
  return true;
}

HWND DialogWindow::Add(HWND parent, const wchar_t* cls, const std::wstring& caption, DWORD style,
                       int id, const Twips& at, DWORD ex_style) {
  HWND c = CreateWindowExW(ex_style, cls, caption.c_str(), WS_CHILD | WS_VISIBLE | style,
                           PixelsX(at.x), PixelsY(at.y), PixelsX(at.w), PixelsY(at.h), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return c;
}

void DialogWindow::CreateControls() {
  panel_ = Add(window_, kFramedPanelClass, L"", WS_CLIPCHILDREN | WS_CLIPSIBLINGS, kPanel,
               kPanelPlace, WS_EX_CONTROLPARENT);
  SendOutline(0);

  // Inside the panel, top to bottom: the title, music CD with its track box, none, file.
  Add(panel_, kLabelClass, user_texts::Text(IDS_MUSIC_TITLE), kLabelCentre, kTitleLabel, kTitlePlace);
  Add(panel_, kLabelClass, L"", 0, kSelectorMarker0 + 1, kSelectorMarkerPlaces[1]);
  // The three choices are one group of radio buttons; the checked one is its tab stop.
  Add(panel_, kLabelClass, user_texts::Text(IDS_KIND_CD), kLabelAutoSize | kLabelChoice | WS_GROUP,
      kSelectorLabel0 + 1, kSelectorLabelPlaces[1]);
  Twips repeat_with_list = kRepeatBoxPlace;
  repeat_with_list.h += kRepeatListTwips;
  HWND repeat = Add(panel_, L"COMBOBOX", L"",
                    WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, kRepeatBox,
                    repeat_with_list);
  SendMessageW(repeat, WM_SETFONT, reinterpret_cast<WPARAM>(combo_font_), FALSE);
  Add(panel_, kLabelClass, user_texts::Text(IDS_REPEAT_TRACK), kLabelAutoSize,
      kRepeatLabel, kRepeatLabelPlace);
  Add(panel_, kLabelClass, L"", 0, kSelectorMarker0 + 0, kSelectorMarkerPlaces[0]);
  Add(panel_, kLabelClass, user_texts::Text(IDS_KIND_NONE), kLabelAutoSize | kLabelChoice,
      kSelectorLabel0 + 0, kSelectorLabelPlaces[0]);
  Add(panel_, kLabelClass, L"", 0, kSelectorMarker0 + 2, kSelectorMarkerPlaces[2]);
  Add(panel_, kLabelClass, user_texts::Text(IDS_KIND_FILE), kLabelAutoSize | kLabelChoice,
      kSelectorLabel0 + 2, kSelectorLabelPlaces[2]);
  const int mnemonic_texts[3] = {IDS_KIND_NONE_KEY, IDS_KIND_CD_KEY, IDS_KIND_FILE_KEY};
  for (int kind = 0; kind < 3; ++kind) {
    const std::wstring marked = user_texts::Text(mnemonic_texts[kind]);
    SendMessageW(Control(kSelectorLabel0 + kind), kSetMnemonicText, 0,
                 reinterpret_cast<LPARAM>(marked.c_str()));
  }
  Add(panel_, kPushButtonClass, Utf16(text::kFileButton), WS_TABSTOP | WS_GROUP,
      kFileButton, kFileButtonPlace);
  Add(panel_, kLabelClass, L"", 0, kFileNameLabel, kFileNamePlace, WS_EX_STATICEDGE);

  // On the dialog itself.
  Add(window_, kPushButtonClass, user_texts::Text(IDS_SET), WS_TABSTOP, kSetButton,
      kSetButtonPlace);
  Add(window_, kPushButtonClass, user_texts::Text(IDS_CANCEL), WS_TABSTOP,
      kCancelButton, kCancelButtonPlace);
  for (int i = 0; i < 2; ++i) {  // the banner boxes: black until their first frame
    HWND box = Add(window_, kLabelClass, Utf16(HomePageUrl), 0,
                   kBannerBox0 + i, kBannerBoxPlaces[i]);
    SetWindowPos(box, nullptr, 0, 0, banner_art_.width, banner_art_.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);  // the frames' size from the start
    SendMessageW(box, kSetBackground, 1, RGB(0, 0, 0));
    SendMessageW(box, kSizeToPicture, 1, 0);
    SendMessageW(box, kSetCursor, 0, reinterpret_cast<LPARAM>(hand_));
  }
  Add(window_, kLabelClass, Utf16(text::kCredit), kLabelAutoSize, kCreditLabel, kCreditPlace);

  EnableBannerTimer(true);  // the banner runs from the start
}

LRESULT CALLBACK DialogWindow::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<DialogWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->window_ = w;
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!self) return DefWindowProcW(w, msg, wp, lp);
  return self->Handle(msg, wp, lp);
}

LRESULT DialogWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const WORD code = HIWORD(wp);
      const bool choice = (id >= kSelectorMarker0 && id <= kSelectorMarker0 + 2) ||
                          (id >= kSelectorLabel0 && id <= kSelectorLabel0 + 2);
      if (choice && (code == kMouseDown || code == kChosenByKey || code == kStepNext ||
                     code == kStepPrevious)) {
        ChoiceCommand(id % 10, code);
      } else if (id == IDOK && lp == 0) {  // Enter, from the dialog manager
        PressDefaultButton();
      } else if (id == IDCANCEL && lp == 0) {  // Escape
        dialog_.CancelClick();
      } else if (code == kClicked && lp != 0) {
        if (id == kSetButton) dialog_.SetClick();
        else if (id == kCancelButton) dialog_.CancelClick();
        else if (id == kFileButton) dialog_.FileButtonClick();
        else if (id == kBannerBox0 || id == kBannerBox0 + 1) dialog_.BannerClick();
      }
      return 0;
    }
    case WM_TIMER:
      if (wp == kBannerTimer) dialog_.BannerTick();
      if (wp == kOpeningFocusTimer) OpeningFocusTick();
      return 0;
    case WM_ACTIVATE:  // the keyboard goes back to the control that had it, or to the first one
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) last_focus_ = focus;
      } else if (!HIWORD(wp)) {
        FocusFirstOrLast();
      }
      return 0;
    case WM_NEXTDLGCTL: {  // Tab and Shift+Tab, from the dialog manager
      HWND focus = GetFocus();
      if (focus && !IsChild(window_, focus)) focus = nullptr;
      HWND next = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                             : GetNextDlgTabItem(window_, focus, wp != 0);
      // An arrow key on a push button names the next window of its group, which may be one that
      // takes no focus (a banner box): only tab stops take it.
      if (next && (GetWindowLongW(next, GWL_STYLE) & WS_TABSTOP)) SetFocus(next);
      return 0;
    }
    case WM_CLOSE:  // the close box, Alt+F4, the system close command
      Unload();
      return 0;
    case WM_SETCURSOR:
      if (ShowAppPointer(window_)) return TRUE;
      break;
    case kGetAppPointer:
      return reinterpret_cast<LRESULT>(app_pointer_);
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(window_, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, background_);
      return 0;
    }
    case WM_NCDESTROY: {
      HWND gone = window_;
      window_ = nullptr;
      done_ = true;
      PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);  // wake the modal loop
      return DefWindowProcW(gone, msg, wp, lp);
    }
  }
  return DefWindowProcW(window_, msg, wp, lp);
}

void DialogWindow::Unload() {
  if (closing_ || !window_) return;
  closing_ = true;
  dialog_.QueryUnload();
  dialog_.Unload();
  DestroyWindow(window_);
}

void DialogWindow::FitRepeatBox() {
  // The closed box is kRepeatBoxPlace.h high (the height it was created with includes the list);
  // its field follows the item height. Measured once the window has its final layout.
  HWND repeat = Control(kRepeatBox);
  auto height = [repeat] {
    RECT r;
    ::GetWindowRect(repeat, &r);
    return static_cast<int>(r.bottom - r.top);
  };
  const int wanted = PixelsY(kRepeatBoxPlace.h);
  const LRESULT first = SendMessageW(repeat, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) +
                        (wanted - height());
  for (LRESULT item = first; item > 0 && item > first - 6 && height() != wanted; --item) {
    SendMessageW(repeat, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item);
  }
}

void DialogWindow::RunModal() {
  dialog_.Load();
  FitRepeatBox();
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  // The focus starts on the checked choice (the first tab stop), drawn once the keyboard is used.
  FocusFirstOrLast();
  SetTimer(window_, kOpeningFocusTimer, kOpeningFocusInterval, nullptr);
  UpdateWindow(window_);
  MSG msg;
  while (!done_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the host's loop
      break;
    }
    if (window_ && (TakeKeyboardMessage(msg) || IsDialogMessageW(window_, &msg))) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace settings_dialog_window

void ShowSettingsDialogModal(HINSTANCE instance, HostState& state) {
  // The choices hand their accessible objects to screen readers through COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    settings_dialog_window::DialogWindow dialog(instance, state);
    if (dialog.Create()) dialog.RunModal();
  }
  if (SUCCEEDED(com)) CoUninitialize();
}
