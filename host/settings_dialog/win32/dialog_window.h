// The settings dialog's window: the dialog's view implemented with the real controls and calls.
// Its creation and messages are in dialog_window.cpp, its keyboard and focus in dialog_keyboard.cpp.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "common/win32/wide_text.h"
#include "host/host_state.h"
#include "host/screen/win32/screen_twips.h"
#include "host/settings_dialog/art_scale.h"
#include "host/settings_dialog/dialog_texts.h"
#include "host/settings_dialog/settings_dialog.h"
#include "host/settings_dialog/win32/controls.h"
#include "host/settings_dialog/win32/dialog_layout.h"
#include "host/settings_dialog/win32/music_file_paths.h"
#include "host/settings_file.h"
#include "host/texts/win32/user_texts.h"

namespace settings_dialog_window {

namespace text = velmora::dialog_text;
using namespace dialog_controls;

constexpr wchar_t kDialogClass[] = L"Orvane_P";
constexpr wchar_t kOwnerClass[] = L"Orvane_P_Owner";  // a hidden owner keeps it off the taskbar
constexpr UINT_PTR kBannerTimer = 1;
constexpr UINT kBannerTimerInterval = 100;
// Until the dialog has the keyboard after it opens: a desktop that is still coming up (Wine's
// virtual one) can leave no window in front when the dialog first asks for it.
constexpr UINT_PTR kOpeningFocusTimer = 2;
constexpr UINT kOpeningFocusInterval = 100;
// At one try each kOpeningFocusInterval, 20 tries keep asking for about two seconds before the
// dialog gives up.
constexpr int kOpeningFocusTries = 20;
constexpr int kBannerFrames = 24;

inline std::wstring Utf16(const char* utf8) { return to_wide(utf8, CP_UTF8); }

// The window and the dialog's logic call each other: messages go to dialog_'s handlers, which act
// on the screen through the SettingsDialogView overrides here. Positions cross that interface in
// twips and become pixels only in this class, while GetWindowRect, GetCursorPos and
// DrawAnimatedRects stay in pixels.
class DialogWindow final : public SettingsDialogView {
 public:
  // dialog_ receives *this while the members declared after it are still uninitialised, so its
  // constructor must not call back into the view.
  DialogWindow(HINSTANCE instance, HostState& state) : instance_(instance), dialog_(*this, state) {}
  ~DialogWindow() override;

  bool Create();
  void RunModal();

  // SettingsDialogView
  std::string UserText(int id) override { return user_texts::TextUtf8(id); }
  double ScreenWidthTwips() override { return screen::ScreenWidthTwips(); }
  double ScreenHeightTwips() override { return screen::ScreenHeightTwips(); }
  // The outer size, frame included: at 15 twips per pixel a window 500 pixels wide gives 7500.
  double WindowWidthTwips() override {
    const ScreenRect r = GetWindowRect();
    return double(r.right - r.left) * tpp_x_;
  }
  double WindowHeightTwips() override {
    const ScreenRect r = GetWindowRect();
    return double(r.bottom - r.top) * tpp_y_;
  }
  void MoveWindowTwips(std::int32_t left, std::int32_t top) override {
    SetWindowPos(window_, nullptr, PixelsX(left), PixelsY(top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void OutlinePosition(int index, std::int32_t& left, std::int32_t& top) override {
    left = shape_twips_[index].x;
    top = shape_twips_[index].y;
  }
  // Only the corner moves; the size in shape_twips_ stays. The panel draws an outline only once it
  // has been sent a rectangle for that index.
  void MoveOutline(int index, std::int32_t left, std::int32_t top) override {
    shape_twips_[index].x = left;
    shape_twips_[index].y = top;
    SendOutline(index);
  }
  void ShowSelectorPicture(int index, bool selected) override {
    HWND marker = Control(kSelectorMarker0 + index);
    SendMessageW(marker, kSetPicture, 0,
                 reinterpret_cast<LPARAM>(selected ? marker_on_ : marker_off_));
    // The label paints its picture in place of its text, so this text does not show while a
    // picture is set; it still tells the marker's state to whatever reads the window text.
    SetWindowTextW(marker, Utf16(selected ? text::kMarkerOn : text::kMarkerOff).c_str());
    SendMessageW(Control(kSelectorLabel0 + index), BM_SETCHECK,
                 selected ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK gives or takes the tab stop of this one label only, so the group as a whole is
    // settled afterwards, including the case where no choice is checked.
    KeepOneChoiceTabStop();
  }
  void EnableRepeatBox(bool enabled) override { EnableWindow(Control(kRepeatBox), enabled); }
  void EnableFileButton(bool enabled) override { EnableWindow(Control(kFileButton), enabled); }
  void SetRepeatText(const std::string& t) override {
    SetWindowTextW(Control(kRepeatBox), Utf16(t.c_str()).c_str());
  }
  std::string RepeatText() override {
    HWND box = Control(kRepeatBox);
    // One extra character leaves room for the terminator that GetWindowTextW writes; the resize to
    // its return value then drops it. An empty box gives an empty string.
    std::wstring t(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    t.resize(static_cast<size_t>(GetWindowTextW(box, t.data(), static_cast<int>(t.size()))));
    return from_wide(t, CP_UTF8);
  }
  void AddRepeatItem(const std::string& t) override {
    SendMessageW(Control(kRepeatBox), CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Utf16(t.c_str()).c_str()));
  }
  void ShowFileName(const std::string& path_utf8) override {
    SetWindowTextW(Control(kFileNameLabel), Utf16(path_utf8.c_str()).c_str());
  }
  char DecimalSeparator() override {
    char separator[8] = {};
    // The returned count includes the terminator, so 1 means an empty separator and 0 a failure;
    // both fall back to the point. Only the first byte of a longer separator is used.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 1) {
      return separator[0];
    }
    return '.';
  }
  std::int32_t GetCursorPos(std::int32_t& x, std::int32_t& y) override {
    POINT p;
    const BOOL ok = ::GetCursorPos(&p);
    // On failure x and y keep the caller's values, and the zero result tells the caller so.
    if (ok) {
      x = p.x;
      y = p.y;
    }
    return ok;
  }
  std::int32_t ChooseFile(OpenFileRecord& record) override {
    return ChooseMusicFile(window_, record);
  }
  void MessageBoxOk(const std::string& text_utf8, const std::string& caption_utf8) override {
    MessageBoxW(window_, Utf16(text_utf8.c_str()).c_str(), Utf16(caption_utf8.c_str()).c_str(),
                MB_OK);
  }
  std::optional<std::string> InCodePage(const std::string& path_utf8) override {
    return PathInCodePage(path_utf8);
  }
  std::optional<std::string> ShortForm(const std::string& path_utf8) override {
    return ShortPathForm(path_utf8);
  }
  std::string LongForm(const std::string& path_ansi) override { return LongPathForm(path_ansi); }
  std::int32_t IniWrite(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& file) override {
    return ::IniWrite(section, key, value, file);
  }
  void SetMousePointer(MousePointer pointer) override {
    // The wait cursor is a shared system one, so it is never destroyed here. Null hands the choice
    // of pointer back to the controls.
    app_pointer_ = pointer == MousePointer::Hourglass
                       ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT))
                       : nullptr;
    ShowNewAppPointer(app_pointer_);
  }
  void EnableBannerTimer(bool enabled) override {
    if (enabled) {
      // Setting a timer that already runs under this number replaces it, so enabling twice does
      // not double the ticks.
      SetTimer(window_, kBannerTimer, kBannerTimerInterval, nullptr);
    } else {
      KillTimer(window_, kBannerTimer);
    }
  }
  void ShowBannerFrame(int box, int frame) override {
    // Frames count from 1: frame 1 is banner_[0] and frame 24 is banner_[23]. Other numbers leave
    // the box as it is.
    if (frame < 1 || frame > kBannerFrames) return;
    SendMessageW(Control(kBannerBox0 + box), kSetPicture, 0,
                 reinterpret_cast<LPARAM>(banner_[frame - 1]));
  }
  void ShellOpen(const std::string& address) override {
    ShellExecuteA(window_, "open", address.c_str(), "", "", SW_SHOWNORMAL);
  }
  void Unload() override;
  ScreenRect GetWindowRect() override {
    RECT r = {};
    ::GetWindowRect(window_, &r);
    return ScreenRect{r.left, r.top, r.right, r.bottom};
  }
  void DrawAnimatedRects(int ani, const ScreenRect& from, const ScreenRect& to) override {
    const RECT a = {from.left, from.top, from.right, from.bottom};
    const RECT b = {to.left, to.top, to.right, to.bottom};
    ::DrawAnimatedRects(window_, ani, &a, &b);
  }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void KeepOneChoiceTabStop();
  // Arrow codes first turn the kind into its neighbour in top-to-bottom order 1, 0, 2: next from
  // kind 2 wraps to kind 1, and previous from kind 1 wraps to kind 2.
  void ChoiceCommand(int kind, WORD code);
  void ShowKeyboardCues();
  bool TakeKeyboardMessage(const MSG& msg);
  void PressDefaultButton();
  void FocusFirstOrLast();
  void OpeningFocusTick();
  void FitRepeatBox();
  HWND Add(HWND parent, const wchar_t* cls, const std::wstring& caption, DWORD style, int id,
           const Twips& at, DWORD ex_style = 0);
  // GetDlgItem finds direct children only, so the panel is asked second. Control numbers must
  // therefore be unique across the dialog and the panel together.
  HWND Control(int id) const {
    HWND c = GetDlgItem(window_, id);
    return c ? c : GetDlgItem(panel_, id);
  }
  void SendOutline(int index) {
    const Twips& t = shape_twips_[index];
    // Corner and size are rounded separately, so the outline keeps its pixel size wherever it
    // moves. At 15 twips per pixel, {300, 240, 1695, 315} becomes left 20, top 16, right 133,
    // bottom 37.
    RECT r = {PixelsX(t.x), PixelsY(t.y), PixelsX(t.x) + PixelsX(t.w), PixelsY(t.y) + PixelsY(t.h)};
    // The local rectangle can be passed by address because SendMessageW returns only after the
    // panel has copied it.
    SendMessageW(panel_, kSetOutline, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  }
  int PixelsX(int twips) const { return static_cast<int>(std::lround(double(twips) / tpp_x_)); }
  int PixelsY(int twips) const { return static_cast<int>(std::lround(double(twips) / tpp_y_)); }

  HINSTANCE instance_;
  SettingsDialog dialog_;
  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  HWND panel_ = nullptr;
  int tpp_x_ = 15, tpp_y_ = 15;  // twips per pixel
  int dpi_y_ = 96;
  HFONT font_ = nullptr;        // buttons and labels
  HFONT combo_font_ = nullptr;  // the dialog's default font
  HBRUSH background_ = nullptr;
  HBITMAP marker_off_ = nullptr, marker_on_ = nullptr;
  HBITMAP banner_[kBannerFrames] = {};
  art_scale::BannerArt banner_art_;
  HCURSOR hand_ = nullptr;
  HCURSOR app_pointer_ = nullptr;  // the application-wide pointer; null: each control's own
  Twips shape_twips_[2] = {kTitleOutlinePlace, kTitleOutlinePlace};
  // Set on the first Unload, so that a further close request during the dialog's unload handlers
  // does not run them again.
  bool closing_ = false;
  bool done_ = false;
  bool cues_shown_ = false;  // mnemonics and focus drawn: after the first use of the keyboard
  // The control may be gone, disabled or hidden by the time the dialog returns to the front, so it
  // is checked before it gets the focus.
  HWND last_focus_ = nullptr;  // the control that had the keyboard when the dialog went behind
  int opening_focus_tries_ = 0;
};

}  // namespace settings_dialog_window
