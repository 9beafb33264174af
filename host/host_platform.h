// What the host's start-up, run-mode window and preview need of the system: window look-up, the
// cursor count, the message box, screen metrics, folder creation, process start, the run-mode
// window's timers and the preview window's calls. The Windows side (win32/) implements it with the
// real calls; unit tests give a scripted fake. Texts and paths named "utf8" are UTF-8; other paths
// are bytes in the system ANSI code page.
#pragma once

#include <cstdint>
#include <string>

enum class RunTimer { Mp3KeepAlive, CdPoll, RendererWatch };

// A started process, as the platform knows it; 0 when the start failed.
using ProcessId = std::uint64_t;

struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  // --- the program ---
  // The command-line text after the program's path and the blanks that follow it (UTF-8).
  virtual std::string CommandArguments() = 0;
  // The program's own folder, without a trailing backslash, in the ANSI code page (the music
  // file chooser's folder; a name that the code page cannot spell comes out with stand-ins).
  virtual std::string ProgramFolder() = 0;
  // The same folder as UTF-8, spelled in full whatever the code page: the renderer lies there.
  virtual std::string ProgramFolderUtf8() = 0;
  // Stops the program at once: windows still loaded go without their close handlers. Does not
  // return on Windows; a fake records it and returns, so callers return right after it.
  virtual void EndProgram() = 0;

  // --- start-up ---
  // Whether a top-level window with this title exists (any class, hidden too, any process).
  virtual bool TopLevelWindowExists(const char* title_utf8) = 0;
  // Brings the top-level window with this title to the front, restored when it was minimized,
  // with the keyboard; nothing when there is none.
  virtual void BringToFront(const char* title_utf8) = 0;
  // ShowCursor(show): the display count after the call.
  virtual std::int32_t ShowCursor(std::int32_t show) = 0;
  // A text a person reads, in the user's language (UTF-8); id from host/texts/text_ids.h.
  virtual std::string UserText(int id) = 0;
  // A message box with an OK button and no icon; returns when it is closed.
  virtual void MessageBoxOk(const char* text_utf8, const char* caption_utf8) = 0;
  virtual void CreateFolder(const std::string& path) = 0;
  // Whether the file at this UTF-8 path opens (it is opened and closed; nothing is read).
  virtual bool FileExistsUtf8(const std::string& path_utf8) = 0;
  // The primary screen's size in twips, and its twips per pixel.
  virtual std::int32_t ScreenWidthTwips() = 0;
  virtual std::int32_t ScreenHeightTwips() = 0;
  virtual std::int32_t TwipsPerPixelX() = 0;
  virtual std::int32_t TwipsPerPixelY() = 0;
  // Shows the settings dialog modally, without an owner; returns when it has closed.
  virtual void ShowSettingsDialog() = 0;
  // Loads the hidden run-mode window; its load handler runs before this returns. False when the
  // window or its timers could not be created (the load handler has not run then).
  virtual bool LoadRunModeWindow() = 0;

  // --- run-mode window ---
  virtual bool TimerEnabled(RunTimer timer) = 0;
  virtual void SetTimerEnabled(RunTimer timer, bool enabled) = 0;
  // Starts the program at this UTF-8 path as a new process with no arguments, its window shown
  // normally; 0 on failure.
  virtual ProcessId StartProcess(const std::string& path_utf8) = 0;
  // Whether a started process has ended (its exit state only: never waits, signals or ends it).
  virtual bool ProcessEnded(ProcessId process) = 0;
  // A millisecond clock.
  virtual std::int64_t Milliseconds() = 0;

  // --- preview window ---
  // GetWindowRect of a window handle; false (rect untouched) when the handle names no window.
  virtual bool GetWindowRect(std::int32_t window, PixelRect& rect) = 0;
  // Loads the preview window without showing it; false when it could not be created.
  virtual bool LoadPreviewWindow() = 0;
  virtual std::int32_t GetPreviewStyle() = 0;                    // GetWindowLongA(GWL_STYLE)
  virtual std::int32_t SetPreviewStyle(std::int32_t style) = 0;  // SetWindowLongA(GWL_STYLE)
  // SetParent: the previous parent as a 32-bit handle, 0 when it failed.
  virtual std::int32_t SetPreviewParent(std::int32_t parent) = 0;
  // Position and size of the preview window, in twips.
  virtual void MovePreviewWindow(std::int32_t left, std::int32_t top, std::int32_t width,
                                 std::int32_t height) = 0;
  // Position and size of its picture, in pixels.
  virtual void PlacePreviewImage(std::int32_t left, std::int32_t top, std::int32_t width,
                                 std::int32_t height) = 0;
  virtual void ShowPreviewWindow() = 0;
  // PostMessageA(preview window, WM_CLOSE, 0, 0).
  virtual std::int32_t PostCloseToPreview() = 0;
};
