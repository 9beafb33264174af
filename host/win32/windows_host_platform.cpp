// The host's platform on Windows: each HostPlatform call made with the real system calls
// (processes, windows, message boxes, the screen in twips, the clock) and the forms it loads.
#include "host/win32/windows_host_platform.h"

#include "host/screen/win32/screen_twips.h"
#include "host/texts/win32/user_texts.h"
#include "host/win32/forms.h"
#include "host/win32/preview_form.h"
#include "host/win32/run_mode_form.h"

// Both references are kept, not copied, so the host state and the music players must outlive this
// object. Neither form exists until its Load call.
WindowsHostPlatform::WindowsHostPlatform(HostState& state, MusicPlayers& music,
                                         std::function<void()> show_settings_dialog)
    : state_(state), music_(music), show_settings_dialog_(std::move(show_settings_dialog)) {}
// Defined here, where both form classes are complete, because the header only declares them and
// unique_ptr needs the full type to delete. Members go in reverse order, so the forms die before
// forms_, which they were built with.
WindowsHostPlatform::~WindowsHostPlatform() = default;

std::string WindowsHostPlatform::CommandArguments() { return forms::CommandArguments(); }
std::string WindowsHostPlatform::ProgramFolder() { return forms::ProgramFolder(); }
std::string WindowsHostPlatform::ProgramFolderUtf8() { return forms::ProgramFolderUtf8(); }
void WindowsHostPlatform::EndProgram() { forms::EndProgram(); }

bool WindowsHostPlatform::TopLevelWindowExists(const char* title_utf8) {
  // The null class name matches a window of any class, so the whole title alone decides.
  return FindWindowW(nullptr, forms::Utf16(title_utf8).c_str()) != nullptr;
}

void WindowsHostPlatform::BringToFront(const char* title_utf8) {
  HWND window = FindWindowW(nullptr, forms::Utf16(title_utf8).c_str());
  if (!window) return;
  // A minimised window would stay minimised if it were only made the foreground window, so it is
  // restored first.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  // Allowed: this program was started by the user's own action, the foreground one's.
  SetForegroundWindow(window);
}

// The leading :: reaches the system call; without it this method would call itself. The result is
// the system's display counter, and the cursor shows while that is 0 or more.
std::int32_t WindowsHostPlatform::ShowCursor(std::int32_t show) { return ::ShowCursor(show); }

std::string WindowsHostPlatform::UserText(int id) { return user_texts::TextUtf8(id); }

// With no owner window, no window of the program is disabled meanwhile; the call returns once the
// user has dismissed the box.
void WindowsHostPlatform::MessageBoxOk(const char* text_utf8, const char* caption_utf8) {
  MessageBoxW(nullptr, forms::Utf16(text_utf8).c_str(), forms::Utf16(caption_utf8).c_str(), MB_OK);
}

// The result is ignored, so a folder that already exists is no error. Only the last part of the
// path is created; its parents must exist.
void WindowsHostPlatform::CreateFolder(const std::string& path) {
  CreateDirectoryA(path.c_str(), nullptr);
}

bool WindowsHostPlatform::FileExistsUtf8(const std::string& path_utf8) {
  // Without backup semantics a folder does not open; nothing is read, so nothing can block.
  HANDLE file = CreateFileW(forms::Utf16(path_utf8.c_str()).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::int32_t WindowsHostPlatform::ScreenWidthTwips() { return screen::ScreenWidthTwips(); }
std::int32_t WindowsHostPlatform::ScreenHeightTwips() { return screen::ScreenHeightTwips(); }
std::int32_t WindowsHostPlatform::TwipsPerPixelX() { return screen::TwipsPerPixelX(); }
std::int32_t WindowsHostPlatform::TwipsPerPixelY() { return screen::TwipsPerPixelY(); }

void WindowsHostPlatform::ShowSettingsDialog() {
  // Calling an empty std::function would throw, so without a callback this does nothing.
  if (show_settings_dialog_) show_settings_dialog_();
}

bool WindowsHostPlatform::LoadRunModeWindow() {
  // The form is stored before Load runs, so timer calls made by its load handler already find it
  // through run_mode_. After a failed load it stays stored.
  run_mode_ = std::make_unique<RunModeForm>(forms_, *this, music_, state_);
  return run_mode_->Load();
}

// Before the run-mode window is loaded, every timer reads as disabled and SetTimerEnabled has no
// effect.
bool WindowsHostPlatform::TimerEnabled(RunTimer timer) {
  return run_mode_ != nullptr && run_mode_->TimerOf(timer).Enabled();
}

void WindowsHostPlatform::SetTimerEnabled(RunTimer timer, bool enabled) {
  if (run_mode_ != nullptr) run_mode_->TimerOf(timer).SetEnabled(enabled);
}

ProcessId WindowsHostPlatform::StartProcess(const std::string& path_utf8) {
  // The full path is the program to run, and quoted in the command line, so that blanks in a
  // folder name cannot make the system run another program. Wide, so that any folder name works.
  const std::wstring path = forms::Utf16(path_utf8.c_str());
  // A separate, writable string, because CreateProcessW may modify the command-line buffer it is
  // given.
  std::wstring command_line = L"\"" + path + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // Without this flag the system ignores wShowWindow.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return 0;
  // Closing the thread handle does not stop the thread; only the process handle is needed later.
  CloseHandle(process.hThread);
  return reinterpret_cast<ProcessId>(process.hProcess);  // kept to read its exit state
}

// Takes the handle from StartProcess. If the exit code cannot be read, the process counts as
// ended, so the 0 of a failed start gives true and nobody waits for it.
bool WindowsHostPlatform::ProcessEnded(ProcessId process) {
  DWORD code = 0;
  if (!GetExitCodeProcess(reinterpret_cast<HANDLE>(process), &code)) return true;
  return code != STILL_ACTIVE;
}

std::int64_t WindowsHostPlatform::Milliseconds() {
  // The 64-bit count since system start does not wrap after 49.7 days as the 32-bit one does.
  return static_cast<std::int64_t>(GetTickCount64());
}

bool WindowsHostPlatform::GetWindowRect(std::int32_t window, PixelRect& rect) {
  RECT r;
  // On failure, such as a window that no longer exists, rect keeps its old contents.
  if (!::GetWindowRect(HandleFromNumber(window), &r)) return false;
  rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool WindowsHostPlatform::LoadPreviewWindow() {
  preview_ = std::make_unique<PreviewForm>(forms_, *this, state_);
  return preview_->Load();
}

// This and the other preview calls down to PostCloseToPreview use preview_ unchecked, so
// LoadPreviewWindow must have run first.
std::int32_t WindowsHostPlatform::GetPreviewStyle() {
  return GetWindowLongA(preview_->Handle(), GWL_STYLE);
}

std::int32_t WindowsHostPlatform::SetPreviewStyle(std::int32_t style) {
  return SetWindowLongA(preview_->Handle(), GWL_STYLE, style);
}

std::int32_t WindowsHostPlatform::SetPreviewParent(std::int32_t parent) {
  HWND previous = SetParent(preview_->Handle(), HandleFromNumber(parent));
  // Window handles carry only 32 significant bits, so the previous parent survives the narrowing;
  // 0 means there was none or the call failed.
  return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(previous));
}

void WindowsHostPlatform::MovePreviewWindow(std::int32_t left, std::int32_t top,
                                            std::int32_t width, std::int32_t height) {
  preview_->MoveTwips(left, top, width, height);
}

void WindowsHostPlatform::PlacePreviewImage(std::int32_t left, std::int32_t top,
                                            std::int32_t width, std::int32_t height) {
  preview_->PlaceImage(left, top, width, height);
}

void WindowsHostPlatform::ShowPreviewWindow() { preview_->Show(); }

std::int32_t WindowsHostPlatform::PostCloseToPreview() {
  // Posting only queues the message and returns at once, so non-zero means queued, not closed.
  return PostMessageA(preview_->Handle(), WM_CLOSE, 0, 0);
}

HWND WindowsHostPlatform::PreviewHandle() const {
  return preview_ != nullptr ? preview_->Handle() : nullptr;
}
