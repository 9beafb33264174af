// The host's small forms layer on Windows: one window class for hidden, borderless top-level
// windows with timers and sizes in twips, the program's folder and command line, and ending at
// once.
#include "host/win32/forms.h"

#include "common/win32/wide_text.h"
#include "host/screen/win32/screen_twips.h"
#include "host/settings_file.h"

namespace forms {
namespace {

constexpr wchar_t kFormClass[] = L"Velmora_Form";

void RegisterFormClass(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(instance, kFormClass, &wc)) return;  // the second form of the program
  wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window on creation
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
}

}  // namespace

std::wstring Utf16(const char* utf8) { return to_wide(utf8 ? utf8 : "", CP_UTF8); }

std::string Utf8(const wchar_t* text) { return from_wide(text ? text : L"", CP_UTF8); }

std::string CommandArguments() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return Utf8(p);
}

namespace {

// The program's own path; the buffer grows until the whole path fits, as a path may pass MAX_PATH.
template <typename Char>
std::basic_string<Char> ModulePath(DWORD(WINAPI* get)(HMODULE, Char*, DWORD)) {
  std::basic_string<Char> path(MAX_PATH, Char());
  for (;;) {
    const DWORD n = get(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::string ProgramFolder() { return FolderOf(ModulePath<char>(GetModuleFileNameA)); }

// In UTF-8 the bytes of ':' and '\' never occur inside a character, so no byte pairs up.
std::string ProgramFolderUtf8() {
  return FolderOf(Utf8(ModulePath<wchar_t>(GetModuleFileNameW).c_str()), no_lead_byte);
}

void EndProgram() {
  // TerminateProcess, not ExitProcess: ExitProcess runs every library's exit code while the
  // system's own threads (the sound player's among them) are still being ended, and under Wine
  // that raced and now and then killed the host with SIGSEGV when it ended right after starting
  // its music. Nothing of the host waits for those exit handlers: its files are closed by then.
  TerminateProcess(GetCurrentProcess(), 0);
  ExitProcess(0);  // only if the process could not be terminated
}

Timer::Timer(Form& form, UINT_PTR id, UINT interval, bool enabled)
    : form_(form), id_(id), interval_(interval) {
  SetEnabled(enabled);
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;  // a running timer keeps its phase
  if (enabled) {
    enabled_ = SetTimer(form_.Handle(), id_, interval_, nullptr) != 0;
  } else {
    KillTimer(form_.Handle(), id_);
    enabled_ = false;
  }
}

Form::~Form() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (background_ != nullptr) DeleteObject(background_);
}

bool Form::Create(const char* caption_utf8, COLORREF background) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterFormClass(instance);
  background_ = CreateSolidBrush(background);
  // A top-level window that is neither child nor popup always gets a caption: take it off after
  // creation, so that the style holds no border bits and a child bit can be added to it later.
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, Utf16(caption_utf8).c_str(),
                          WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (hwnd_ == nullptr) return false;
  set_.Added();
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form::WindowProc));
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  SetWindowLongW(hwnd_, GWL_STYLE, style & ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                             WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}

void Form::Show() { ShowWindow(hwnd_, SW_SHOW); }

void Form::MoveTwips(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  // Never zero (see TwipsPerPixelAt), so the divisions below are safe at any dpi.
  const std::int32_t tx = screen::TwipsPerPixelX();
  const std::int32_t ty = screen::TwipsPerPixelY();
  MoveWindow(hwnd_, left / tx, top / ty, width / tx, height / ty, TRUE);
}

void Form::PaintAll(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, background_);
  OnPaint(dc);
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return form->Handle(message, wparam, lparam);
}

LRESULT Form::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      OnTimer(wparam);
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_QUERYENDSESSION:
      OnQueryEndSession();
      return TRUE;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT paints every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      PaintAll(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintAll(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_NCDESTROY: {
      HWND gone = hwnd_;
      hwnd_ = nullptr;
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      set_.Gone();
      return DefWindowProcW(gone, message, wparam, lparam);
    }
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

}  // namespace forms
