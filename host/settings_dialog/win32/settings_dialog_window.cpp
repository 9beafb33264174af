// The settings dialog's window: creates the controls at their places in twips (turned into
// pixels with the screen's twips per pixel), implements the dialog's view with the real controls
// and calls, and turns window messages into calls of the dialog's handlers.
#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/win32/wide_text.h"
#include "common/window_titles.h"
#include "host/picture.h"
#include "host/settings_dialog/art_scale.h"
#include "host/settings_dialog/dialog_texts.h"
#include "host/settings_dialog/settings_dialog.h"
#include "host/settings_dialog/win32/controls.h"
#include "host/settings_dialog/win32/dialog_resources.h"
#include "host/settings_dialog/win32/show_settings_dialog.h"
#include "host/settings_file.h"
#include "host/screen/win32/screen_twips.h"
#include "host/texts/text_ids.h"
#include "host/texts/win32/user_texts.h"

namespace {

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
constexpr int kOpeningFocusTries = 20;
constexpr int kClientWidthTwips = 7455;
constexpr int kClientHeightTwips = 3990;
constexpr int kBannerFrames = 24;
// The music kinds of the three choices from top to bottom, the order the arrow keys go.
constexpr int kChoicesTopDown[3] = {1, 0, 2};

// Control numbers; the selector arrays keep their index in the last digit.
enum ControlId : int {
  kSetButton = 101,
  kCancelButton = 102,
  kFileButton = 103,
  kCreditLabel = 107,
  kRepeatLabel = 114,
  kTitleLabel = 115,
  kBannerBox0 = 110,       // the two banner boxes
  kSelectorMarker0 = 120,  // the three selectors' markers and labels: none, music CD, file
  kSelectorLabel0 = 130,
  kRepeatBox = 140,
  kFileNameLabel = 150,
  kPanel = 160,
};

struct Twips {
  int x, y, w, h;
};

// Where the controls sit, in twips: on the dialog's client area...
constexpr Twips kPanelPlace = {180, 180, 7155, 2595};
constexpr Twips kSetButtonPlace = {2100, 2880, 1575, 495};
constexpr Twips kCancelButtonPlace = {3780, 2880, 1515, 495};
constexpr Twips kBannerBoxPlaces[2] = {{180, 2880, 1845, 780}, {5400, 2880, 1845, 780}};
constexpr Twips kCreditPlace = {2160, 3480, 2475, 195};
// ...and inside the panel.
constexpr Twips kTitleOutlinePlace = {300, 240, 1695, 315};
constexpr Twips kTitlePlace = {300, 300, 1665, 195};
constexpr Twips kSelectorMarkerPlaces[3] = {
    {420, 1080, 195, 195}, {420, 780, 195, 195}, {420, 1380, 195, 195}};
constexpr Twips kSelectorLabelPlaces[3] = {
    {660, 1080, 330, 195}, {660, 780, 645, 195}, {660, 1380, 900, 195}};
constexpr Twips kRepeatBoxPlace = {1440, 720, 615, 300};
constexpr int kRepeatListTwips = 2400;  // the drop-down list below the closed box
constexpr Twips kRepeatLabelPlace = {2100, 780, 990, 195};
constexpr Twips kFileButtonPlace = {360, 1680, 675, 375};
constexpr Twips kFileNamePlace = {1080, 1680, 5595, 495};

std::wstring Utf16(const char* utf8) { return to_wide(utf8, CP_UTF8); }

// The dialog's font in the user's language, as its string table gives it.
struct DialogFont {
  std::wstring face;
  std::vector<std::wstring> fallbacks;  // tried in order when the face is missing
  double points = 0, combo_points = 0;  // labels and buttons; the track box
  BYTE charset = DEFAULT_CHARSET;
};

DialogFont FontOfTable() {
  DialogFont font;
  font.face = user_texts::Text(IDS_FONT_FACE);
  const std::wstring fallbacks = user_texts::Text(IDS_FONT_FALLBACKS);
  for (size_t at = 0; at <= fallbacks.size();) {
    const size_t end = std::min(fallbacks.find(L';', at), fallbacks.size());
    if (end > at) font.fallbacks.push_back(fallbacks.substr(at, end - at));
    at = end + 1;
  }
  font.points = user_texts::Number(IDS_FONT_POINTS) / 100.0;  // stored in hundredths
  font.combo_points = user_texts::Number(IDS_COMBO_FONT_POINTS) / 100.0;
  font.charset = static_cast<BYTE>(user_texts::Number(IDS_FONT_CHARSET));
  return font;
}

// The first face of the font that is present: the table's own face first.
std::wstring PresentFace(const DialogFont& font) {
  std::vector<std::wstring> candidates = {font.face};
  candidates.insert(candidates.end(), font.fallbacks.begin(), font.fallbacks.end());
  HDC dc = GetDC(nullptr);
  std::wstring found = candidates[0];
  for (const std::wstring& face : candidates) {
    LOGFONTW want = {};
    want.lfCharSet = font.charset;
    lstrcpynW(want.lfFaceName, face.c_str(), LF_FACESIZE);
    bool present = false;
    EnumFontFamiliesExW(
        dc, &want,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) -> int {
          *reinterpret_cast<bool*>(seen) = true;
          return 0;
        },
        reinterpret_cast<LPARAM>(&present), 0);
    if (present) {
      found = face;
      break;
    }
  }
  ReleaseDC(nullptr, dc);
  return found;
}

HFONT CreateDialogFont(const DialogFont& font, const std::wstring& face, double points, int dpi_y) {
  return CreateFontW(-static_cast<int>(std::lround(points * dpi_y / 72.0)), 0, 0, 0, FW_NORMAL, FALSE,
                     FALSE, FALSE, font.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// A 32-bit top-down DIB from a decoded picture.
HBITMAP BitmapOf(const Picture& picture) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = picture.width;
  bi.bmiHeader.biHeight = -picture.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) memcpy(bits, picture.bgra.data(), picture.bgra.size());
  return bitmap;
}

// The banner's frames for the screen, from their pack in the resources: drawn for its scale, or
// else the largest drawn ones made to its size (art_scale.h); none when the pack cannot be read.
std::vector<HBITMAP> BannerFrames(HINSTANCE instance, const art_scale::BannerArt& art) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDR_BANNER_FRAMES + art.scale),
                              reinterpret_cast<LPCWSTR>(RT_RCDATA));
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  std::vector<Picture> pictures;
  if (bytes) {
    DecodePictureFrames(static_cast<const std::uint8_t*>(bytes), SizeofResource(instance, found),
                        pictures);
  }
  std::vector<HBITMAP> frames;
  for (const Picture& picture : pictures) {
    frames.push_back(BitmapOf(ResizePicture(picture, art.width, art.height)));
  }
  return frames;
}

class DialogWindow final : public SettingsDialogView {
 public:
  DialogWindow(HINSTANCE instance, HostState& state) : instance_(instance), dialog_(*this, state) {}
  ~DialogWindow() override;

  bool Create();
  void RunModal();

  // SettingsDialogView
  std::string UserText(int id) override { return user_texts::TextUtf8(id); }
  double ScreenWidthTwips() override { return screen::ScreenWidthTwips(); }
  double ScreenHeightTwips() override { return screen::ScreenHeightTwips(); }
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
  void MoveOutline(int index, std::int32_t left, std::int32_t top) override {
    shape_twips_[index].x = left;
    shape_twips_[index].y = top;
    SendOutline(index);
  }
  void ShowSelectorPicture(int index, bool selected) override {
    HWND marker = Control(kSelectorMarker0 + index);
    SendMessageW(marker, kSetPicture, 0,
                 reinterpret_cast<LPARAM>(selected ? marker_on_ : marker_off_));
    SetWindowTextW(marker, Utf16(selected ? text::kMarkerOn : text::kMarkerOff).c_str());
    SendMessageW(Control(kSelectorLabel0 + index), BM_SETCHECK,
                 selected ? BST_CHECKED : BST_UNCHECKED, 0);
    KeepOneChoiceTabStop();
  }
  void EnableRepeatBox(bool enabled) override { EnableWindow(Control(kRepeatBox), enabled); }
  void EnableFileButton(bool enabled) override { EnableWindow(Control(kFileButton), enabled); }
  void SetRepeatText(const std::string& t) override {
    SetWindowTextW(Control(kRepeatBox), Utf16(t.c_str()).c_str());
  }
  std::string RepeatText() override {
    HWND box = Control(kRepeatBox);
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
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 1) {
      return separator[0];
    }
    return '.';
  }
  std::int32_t GetCursorPos(std::int32_t& x, std::int32_t& y) override {
    POINT p;
    const BOOL ok = ::GetCursorPos(&p);
    if (ok) {
      x = p.x;
      y = p.y;
    }
    return ok;
  }
  std::int32_t ChooseFile(OpenFileRecord& record) override;
  void MessageBoxOk(const std::string& text_utf8, const std::string& caption_utf8) override {
    MessageBoxW(window_, Utf16(text_utf8.c_str()).c_str(), Utf16(caption_utf8.c_str()).c_str(),
                MB_OK);
  }
  std::optional<std::string> InCodePage(const std::string& path_utf8) override;
  std::optional<std::string> ShortForm(const std::string& path_utf8) override;
  std::string LongForm(const std::string& path_ansi) override;
  std::int32_t IniWrite(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& file) override {
    return ::IniWrite(section, key, value, file);
  }
  void SetMousePointer(MousePointer pointer) override {
    app_pointer_ = pointer == MousePointer::Hourglass
                       ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT))
                       : nullptr;
    ShowNewAppPointer(app_pointer_);
  }
  void EnableBannerTimer(bool enabled) override {
    if (enabled) {
      SetTimer(window_, kBannerTimer, kBannerTimerInterval, nullptr);
    } else {
      KillTimer(window_, kBannerTimer);
    }
  }
  void ShowBannerFrame(int box, int frame) override {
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
  void ChoiceCommand(int kind, WORD code);
  void ShowKeyboardCues();
  bool TakeKeyboardMessage(const MSG& msg);
  void PressDefaultButton();
  void FocusFirstOrLast();
  void OpeningFocusTick();
  void FitRepeatBox();
  HWND Add(HWND parent, const wchar_t* cls, const std::wstring& caption, DWORD style, int id,
           const Twips& at, DWORD ex_style = 0);
  HWND Control(int id) const {
    HWND c = GetDlgItem(window_, id);
    return c ? c : GetDlgItem(panel_, id);
  }
  void SendOutline(int index) {
    const Twips& t = shape_twips_[index];
    RECT r = {PixelsX(t.x), PixelsY(t.y), PixelsX(t.x) + PixelsX(t.w), PixelsY(t.y) + PixelsY(t.h)};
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
  bool closing_ = false;
  bool done_ = false;
  bool cues_shown_ = false;  // mnemonics and focus drawn: after the first use of the keyboard
  HWND last_focus_ = nullptr;  // the control that had the keyboard when the dialog went behind
  int opening_focus_tries_ = 0;
};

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

// The folder the chooser opens in: BgmFolder, which is spelled in the system code page. With no
// file chosen yet it is the program's own folder, whose name the code page may spell only with
// stand-ins; the chooser then opens in the folder's real, wide name.
std::wstring ChooserFolder(const std::string& folder_ansi) {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (n < program.size()) {
      program.resize(n);
      break;
    }
    program.resize(program.size() * 2);
  }
  program.resize(program.find_last_of(L'\\') == std::wstring::npos ? 0 : program.find_last_of(L'\\'));
  if (from_wide(program, CP_ACP) == folder_ansi) return program;
  return to_wide(folder_ansi, CP_ACP);
}

std::int32_t DialogWindow::ChooseFile(OpenFileRecord& record) {
  std::wstring filter = Utf16(record.filter_name.c_str());
  filter += L'\0';
  filter += Utf16(record.filter_pattern.c_str());
  filter += L'\0';
  filter += L'\0';
  const std::wstring title = Utf16(record.title.c_str());
  const std::wstring folder = ChooserFolder(record.initial_dir);
  std::vector<wchar_t> file(record.max_file + 1, L'\0');
  std::vector<wchar_t> file_title(record.max_file_title + 1, L'\0');

  OPENFILENAMEW ofn = {};
  // The short record, without the fields of later versions, at this platform's size of it.
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  ofn.hwndOwner = window_;
  ofn.hInstance = GetModuleHandleW(nullptr);
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = record.filter_index;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = record.max_file;
  ofn.lpstrFileTitle = file_title.data();
  ofn.nMaxFileTitle = record.max_file_title;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = record.flags;

  const BOOL chosen = ::GetOpenFileNameW(&ofn);
  if (chosen) {
    record.file = from_wide(file.data(), CP_UTF8);
    record.file_title = from_wide(file_title.data(), CP_UTF8);
  }
  return chosen;
}

std::optional<std::string> DialogWindow::InCodePage(const std::string& path_utf8) {
  const std::wstring wide = Utf16(path_utf8.c_str());
  if (wide.empty()) return std::string();
  if (GetACP() == CP_UTF8) return path_utf8;  // spells everything (and takes neither flag below)
  // No nearest-looking stand-in, and a note of every character the code page lacks.
  BOOL lacks = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                    static_cast<int>(wide.size()), nullptr, 0, nullptr, &lacks);
  if (n <= 0 || lacks) return std::nullopt;
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      ansi.data(), n, nullptr, &lacks);
  if (lacks) return std::nullopt;
  return ansi;
}

std::optional<std::string> DialogWindow::ShortForm(const std::string& path_utf8) {
  const std::wstring wide = Utf16(path_utf8.c_str());
  const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring short_form(needed, L'\0');
  const DWORD n = GetShortPathNameW(wide.c_str(), short_form.data(), needed);
  if (n == 0 || n >= needed) return std::nullopt;
  short_form.resize(n);
  return from_wide(short_form, CP_UTF8);
}

std::string DialogWindow::LongForm(const std::string& path_ansi) {
  const std::wstring wide = to_wide(path_ansi, CP_ACP);
  const DWORD needed = wide.empty() ? 0 : GetLongPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return from_wide(wide, CP_UTF8);
  std::wstring long_form(needed, L'\0');
  const DWORD n = GetLongPathNameW(wide.c_str(), long_form.data(), needed);
  if (n == 0 || n >= needed) return from_wide(wide, CP_UTF8);
  long_form.resize(n);
  return from_wide(long_form, CP_UTF8);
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

}  // namespace

void ShowSettingsDialogModal(HINSTANCE instance, HostState& state) {
  // The choices hand their accessible objects to screen readers through COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    DialogWindow dialog(instance, state);
    if (dialog.Create()) dialog.RunModal();
  }
  if (SUCCEEDED(com)) CoUninitialize();
}
