// A scripted host platform for the unit tests: answers come from its fields, every call is
// written into `log` in order, and the music procedures log into the same list. It carries the
// host state of its scripted run, fresh with each fake.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/host_platform.h"
#include "host/host_state.h"
#include "host/run_mode.h"

// Answers platform and music calls from its fields through one object, so a test can pass it for
// both interfaces and read their calls as one ordered list. A test sets the script fields, runs
// the code under test, then compares the log or the flags left behind. Calls that act add their
// entry before they answer, and so do the lookups TopLevelWindowExists and GetWindowRect. Plain
// queries such as FileExistsUtf8, TimerEnabled and Milliseconds add none, so they don't disturb an
// exact comparison of the log. Assigning a fresh object resets script, state and record together.
class FakeHostPlatform : public HostPlatform, public MusicPlayers {
 public:
  // Script.
  std::string arguments;
  std::string folder = "C:\\Program";       // the ANSI spelling
  std::string folder_utf8 = "C:\\Program";  // the full spelling
  // Matched by exact spelling, case included. The default entry lies in the default folder, so a
  // test that changes folder_utf8 must add the new path here for FileExistsUtf8 to find it.
  std::set<std::string> files = {"C:\\Program\\Velmora.dll"};  // UTF-8 paths that open
  std::set<std::string> windows;  // titles of existing top-level windows
  // Win32 shows the cursor while its display count is 0 or more, so -1 stands for a cursor that is
  // now hidden.
  std::int32_t cursor_count_after_hide = -1;
  std::int32_t twips_per_pixel = 15;
  // Kept in twips: 1280 pixels at 15 twips each make 19200. A test that changes twips_per_pixel
  // must scale both screen sizes too, or the size in pixels changes with it.
  std::int32_t screen_width_twips = 1280 * 15;
  std::int32_t screen_height_twips = 1024 * 15;
  bool parent_exists = true;
  PixelRect parent_rect{100, 50, 252, 162};
  std::int32_t preview_style = 0x06000000;  // WS_CLIPSIBLINGS | WS_CLIPCHILDREN
  ProcessId next_process = 42;               // 0: the start fails
  bool process_ended = false;
  bool cd_poll_result = true;
  std::int64_t now = 0;
  std::function<void()> on_load_run_mode;
  bool run_mode_window_created = true;
  bool preview_window_created = true;
  std::int32_t previous_parent = 1;  // SetParent's answer; 0: the parent has gone

  // The host state that Main, the run-mode window and the preview are handed.
  HostState state;

  // Record.
  std::vector<std::string> log;
  bool ended = false;
  // Indexed by the numeric value of RunTimer, so the array needs one slot for each timer.
  bool timer_enabled[3] = {false, false, true};

  static std::string Name(RunTimer t) {
    return t == RunTimer::Mp3KeepAlive ? "Mp3KeepAlive"
           : t == RunTimer::CdPoll     ? "CdPoll"
                                       : "RendererWatch";
  }
  bool Has(const std::string& entry) const {
    for (const auto& e : log)
      if (e == entry) return true;
    return false;
  }

  std::string CommandArguments() override { return arguments; }
  std::string ProgramFolder() override { return folder; }
  std::string ProgramFolderUtf8() override { return folder_utf8; }
  // Unlike a real end of the process this returns, so whatever the caller does afterwards still
  // runs and still reaches the log.
  void EndProgram() override {
    log.push_back("end");
    ended = true;
  }
  // Logged whether or not the window is found, so a watch tick that finds nothing still leaves its
  // "find" entry. The title must not be null, as it is made into a std::string.
  bool TopLevelWindowExists(const char* title) override {
    log.push_back(std::string("find ") + title);
    return windows.count(title) != 0;
  }
  void BringToFront(const char* title) override { log.push_back(std::string("front ") + title); }
  // Any nonzero argument counts as show, -1 included, and answers 0; only 0 answers with the
  // scripted count.
  std::int32_t ShowCursor(std::int32_t show) override {
    log.push_back("ShowCursor " + std::to_string(show));
    return show ? 0 : cursor_count_after_hide;
  }
  // A text of the tables, by its number: "text <id>".
  std::string UserText(int id) override { return "text " + std::to_string(id); }
  void MessageBoxOk(const char* text, const char* caption) override {
    log.push_back(std::string("message ") + caption + ": " + text);
  }
  // Records the path only: a folder made here does not appear in `files`.
  void CreateFolder(const std::string& path) override { log.push_back("mkdir " + path); }
  bool FileExistsUtf8(const std::string& path) override { return files.count(path) != 0; }
  std::int32_t ScreenWidthTwips() override { return screen_width_twips; }
  std::int32_t ScreenHeightTwips() override { return screen_height_twips; }
  std::int32_t TwipsPerPixelX() override { return twips_per_pixel; }
  std::int32_t TwipsPerPixelY() override { return twips_per_pixel; }
  void ShowSettingsDialog() override { log.push_back("dialog"); }
  bool LoadRunModeWindow() override {
    log.push_back("load run-mode window");
    if (!run_mode_window_created) return false;
    // Runs only when the window is created, after the log entry, so whatever the hook logs follows
    // "load run-mode window".
    if (on_load_run_mode) on_load_run_mode();
    return true;
  }

  bool TimerEnabled(RunTimer t) override { return timer_enabled[static_cast<int>(t)]; }
  void SetTimerEnabled(RunTimer t, bool on) override {
    // Logged even when the timer already has that state, so a repeated switch shows up as a second
    // entry.
    log.push_back(Name(t) + (on ? " on" : " off"));
    timer_enabled[static_cast<int>(t)] = on;
  }
  // The attempt is logged even when next_process is 0 and the start counts as failed.
  ProcessId StartProcess(const std::string& path) override {
    log.push_back("start " + path);
    return next_process;
  }
  bool ProcessEnded(ProcessId) override { return process_ended; }
  std::int64_t Milliseconds() override { return now; }

  bool GetWindowRect(std::int32_t window, PixelRect& rect) override {
    log.push_back("GetWindowRect " + std::to_string(window));
    // On failure `rect` keeps whatever the caller had in it.
    if (!parent_exists) return false;
    rect = parent_rect;
    return true;
  }
  bool LoadPreviewWindow() override {
    log.push_back("load preview window");
    return preview_window_created;
  }
  std::int32_t GetPreviewStyle() override { return preview_style; }
  // Answers the scripted style and does not store the new one, so GetPreviewStyle gives the same
  // value before and after; the new style is seen only in the log.
  std::int32_t SetPreviewStyle(std::int32_t style) override {
    log.push_back("style " + Hex(style));
    return preview_style;
  }
  std::int32_t SetPreviewParent(std::int32_t parent) override {
    log.push_back("parent " + std::to_string(parent));
    return previous_parent;
  }
  void MovePreviewWindow(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override {
    log.push_back("move " + Box(l, t, w, h));
  }
  void PlacePreviewImage(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override {
    log.push_back("image " + Box(l, t, w, h));
  }
  void ShowPreviewWindow() override { log.push_back("show preview window"); }
  std::int32_t PostCloseToPreview() override {
    log.push_back("post WM_CLOSE");
    return 7;
  }

  // Music.
  void CdOpen() override { log.push_back("CdOpen"); }
  void CdPoll() override {
    log.push_back("CdPoll");
    // The poll's outcome goes into this fake's own `state`, where a caller has to look for it, as
    // the call returns nothing.
    state.CdPollActive = cd_poll_result;
  }
  void CdStop() override { log.push_back("CdStop"); }
  void Mp3Start() override { log.push_back("Mp3Start"); }
  void Mp3KeepPlaying() override { log.push_back("Mp3KeepPlaying"); }
  void Mp3Stop() override { log.push_back("Mp3Stop"); }
  void WavStart() override { log.push_back("WavStart"); }
  void WavStop() override { log.push_back("WavStop"); }

 private:
  static std::string Hex(std::int32_t v) {
    char text[16];
    // The cast prints a negative style as its 32-bit pattern, so -1 gives FFFFFFFF; eight digits
    // and the NUL fit the buffer.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
    return text;
  }
  static std::string Box(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) {
    return std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(w) + "x" +
           std::to_string(h);
  }
};
