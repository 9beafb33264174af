// The host's platform on Windows: the real calls behind HostPlatform, and the two forms it loads,
// the run-mode window and the preview window. The program's entry point hands it the host state,
// the music players and the way to show the settings dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "host/host_platform.h"
#include "host/host_state.h"
#include "host/run_mode.h"
#include "host/win32/forms.h"

class RunModeForm;
class PreviewForm;

class WindowsHostPlatform final : public HostPlatform {
 public:
  WindowsHostPlatform(HostState& state, MusicPlayers& music,
                      std::function<void()> show_settings_dialog);
  ~WindowsHostPlatform() override;

  std::string CommandArguments() override;
  std::string ProgramFolder() override;
  std::string ProgramFolderUtf8() override;
  void EndProgram() override;

  bool TopLevelWindowExists(const char* title_utf8) override;
  void BringToFront(const char* title_utf8) override;
  std::int32_t ShowCursor(std::int32_t show) override;
  std::string UserText(int id) override;
  void MessageBoxOk(const char* text_utf8, const char* caption_utf8) override;
  void CreateFolder(const std::string& path) override;
  bool FileExistsUtf8(const std::string& path_utf8) override;
  std::int32_t ScreenWidthTwips() override;
  std::int32_t ScreenHeightTwips() override;
  std::int32_t TwipsPerPixelX() override;
  std::int32_t TwipsPerPixelY() override;
  void ShowSettingsDialog() override;
  bool LoadRunModeWindow() override;

  bool TimerEnabled(RunTimer timer) override;
  void SetTimerEnabled(RunTimer timer, bool enabled) override;
  ProcessId StartProcess(const std::string& path_utf8) override;
  bool ProcessEnded(ProcessId process) override;
  std::int64_t Milliseconds() override;

  bool GetWindowRect(std::int32_t window, PixelRect& rect) override;
  bool LoadPreviewWindow() override;
  std::int32_t GetPreviewStyle() override;
  std::int32_t SetPreviewStyle(std::int32_t style) override;
  std::int32_t SetPreviewParent(std::int32_t parent) override;
  void MovePreviewWindow(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) override;
  void PlacePreviewImage(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) override;
  void ShowPreviewWindow() override;
  std::int32_t PostCloseToPreview() override;

  // The preview window once loaded (for a test program that paints it into a bitmap).
  HWND PreviewHandle() const;

 private:
  HostState& state_;
  MusicPlayers& music_;
  std::function<void()> show_settings_dialog_;
  forms::FormSet forms_;
  std::unique_ptr<RunModeForm> run_mode_;
  std::unique_ptr<PreviewForm> preview_;
};

// A window handle written as a 32-bit number, as the preview switch passes it.
inline HWND HandleFromNumber(std::int32_t number) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(number));
}
