// What the settings dialog's handlers ask of their window and of the system: a narrow interface.
// The window side (win32/) implements it with the real controls and calls; tests give a fake.
#pragma once

#include <cstdint>
#include <string>

#include "host/settings_dialog/animation.h"
#include "host/settings_dialog/storable_path.h"

// The open-file chooser's record, as the dialog fills it in (the short record: no fields of later
// platform versions). The chooser works in wide characters: its texts and the chosen file are
// UTF-8; the folder it opens in is BgmFolder, in the system code page.
struct OpenFileRecord {
  std::string filter_name;      // UTF-8; the one filter's description
  std::string filter_pattern;   // "*.MP3;*.WAV"
  std::uint32_t filter_index = 0;
  std::string file;             // buffer of max_file NUL characters; holds the chosen path after
  std::uint32_t max_file = 0;
  std::string file_title;       // second buffer of max_file_title NUL characters
  std::uint32_t max_file_title = 0;
  std::string initial_dir;      // system code page
  std::string title;            // UTF-8
  std::uint32_t flags = 0;
};

enum class MousePointer { Default, Hourglass };

class SettingsDialogView : public CaptionAnimation, public PathSpelling {
 public:
  // A text a person reads, in the user's language (UTF-8); id from host/texts/text_ids.h.
  virtual std::string UserText(int id) = 0;

  // The window: sizes in twips, primary screen and the window's outer size.
  virtual double ScreenWidthTwips() = 0;
  virtual double ScreenHeightTwips() = 0;
  virtual double WindowWidthTwips() = 0;
  virtual double WindowHeightTwips() = 0;
  virtual void MoveWindowTwips(std::int32_t left, std::int32_t top) = 0;

  // The two outlines of the "BGM" title, in panel-relative twips: 0 the black one, 1 the white one
  // that the load places one pixel right of and below it.
  virtual void OutlinePosition(int index, std::int32_t& left, std::int32_t& top) = 0;
  virtual void MoveOutline(int index, std::int32_t left, std::int32_t top) = 0;

  // The marker of selector `index` shows the picture of a selected or a not-selected selector.
  virtual void ShowSelectorPicture(int index, bool selected) = 0;

  virtual void EnableRepeatBox(bool enabled) = 0;
  virtual void EnableFileButton(bool enabled) = 0;
  virtual void SetRepeatText(const std::string& text) = 0;
  virtual std::string RepeatText() = 0;
  virtual void AddRepeatItem(const std::string& text) = 0;
  virtual void ShowFileName(const std::string& path_utf8) = 0;

  // The decimal separator of the user's locale, for the number test of the typed track.
  virtual char DecimalSeparator() = 0;

  // GetCursorPos: nonzero on success.
  virtual std::int32_t GetCursorPos(std::int32_t& x, std::int32_t& y) = 0;
  // The open-file chooser (GetOpenFileNameW) over the record; nonzero when a file was chosen
  // (record.file then holds it, UTF-8).
  virtual std::int32_t ChooseFile(OpenFileRecord& record) = 0;
  // A message box over the dialog with an OK button; returns when it is closed.
  virtual void MessageBoxOk(const std::string& text_utf8, const std::string& caption_utf8) = 0;
  // IniWrite of the settings file operations: 1 on success, 0 on failure.
  virtual std::int32_t IniWrite(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& file) = 0;

  virtual void SetMousePointer(MousePointer pointer) = 0;  // the application-wide pointer
  virtual void EnableBannerTimer(bool enabled) = 0;
  virtual void ShowBannerFrame(int box, int frame) = 0;    // banner box 0 or 1 shows frame 1..24
  virtual void ShellOpen(const std::string& address) = 0;  // ShellExecuteA "open", SW_SHOWNORMAL
  virtual void Unload() = 0;  // closes the window: QueryUnload, Unload, then it is destroyed
};
