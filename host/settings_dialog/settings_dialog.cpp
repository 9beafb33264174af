// The settings dialog's handlers: load, the music source's choice, the file button, "設定" and
// Cancel, over its view and the host state.
#include "host/settings_dialog/settings_dialog.h"

#include <cmath>

#include "common/settings_names.h"
#include "host/host_texts.h"
#include "host/settings_dialog/dialog_texts.h"
#include "host/settings_dialog/number_text.h"
#include "host/settings_file.h"
#include "host/texts/text_ids.h"

namespace {

constexpr int kRepeatItems = 31;  // 0 (shown empty) to 30
constexpr std::uint32_t kChooserBuffer = 255;
constexpr std::int32_t kEtchOffsetTwips = 15;  // the white outline sits one pixel right and below

// The difference is rounded half to even first, then divided as integers, truncating toward zero.
// Divisor 2 centres the window; 3 leaves a third of the free space before it: 11520 - 5520 = 6000
// twips gives a top of 2000.
std::int32_t HalfOfFreeSpace(double screen, double window, int divisor) {
  return static_cast<std::int32_t>(RoundHalfEven(screen - window)) / divisor;
}

bool FitsInt16(std::int32_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

// Clears all three markers before filling one, so at most one shows as selected; a value outside 0
// to 2 leaves them all empty.
void SettingsDialog::ShowSelectors(int selected) {
  for (int i = 0; i < 3; ++i) view_.ShowSelectorPicture(i, false);
  if (selected >= 0 && selected <= 2) view_.ShowSelectorPicture(selected, true);
}

void SettingsDialog::Load() {
  banner_step_ = 0;

  view_.MoveWindowTwips(HalfOfFreeSpace(view_.ScreenWidthTwips(), view_.WindowWidthTwips(), 2),
                        HalfOfFreeSpace(view_.ScreenHeightTwips(), view_.WindowHeightTwips(), 3));

  std::int32_t left = 0, top = 0;
  view_.OutlinePosition(0, left, top);
  view_.MoveOutline(1, left + kEtchOffsetTwips, top + kEtchOffsetTwips);

  view_.EnableRepeatBox(false);
  ShowSelectors(state_.BgmKind);
  if (state_.BgmKind == 1) view_.EnableRepeatBox(true);
  view_.EnableFileButton(state_.BgmKind == 2);

  view_.SetRepeatText(DigitPattern(state_.RepeatTrack));
  // Zero becomes the empty text, so the items run empty, 1, 2 and on to 30.
  for (int n = 0; n < kRepeatItems; ++n) view_.AddRepeatItem(DigitPattern(n));
  view_.ShowFileName(view_.LongForm(state_.BgmFile));

  std::int32_t x = 0, y = 0;
  state_.ApiResult = view_.GetCursorPos(x, y);
  if (state_.ApiResult != 0) {
    // Each axis is checked on its own: an x of 40000 does not fit 16 bits and leaves the earlier
    // AnimPointX in place, while y may still be taken.
    if (FitsInt16(x)) state_.AnimPointX = static_cast<std::int16_t>(x);
    if (FitsInt16(y)) state_.AnimPointY = static_cast<std::int16_t>(y);
  } else {
    state_.AnimPointX = 0;
    state_.AnimPointY = 0;
  }

  // Comes after the move and the cursor query, because it reads the window's rectangle and the
  // point just stored; Unload later animates back to that same point.
  AnimateOpen(view_, state_.AnimPointX, state_.AnimPointY);
  view_.SetMousePointer(MousePointer::Default);
}

void SettingsDialog::SelectorMouseDown(int index) {
  state_.BgmKind = static_cast<std::int16_t>(index);
  // Both controls go off first, so a switch from 1 to 2 leaves just the file button enabled, and
  // index 0 leaves neither.
  view_.EnableFileButton(false);
  view_.EnableRepeatBox(false);
  ShowSelectors(index);
  if (index == 1) view_.EnableRepeatBox(true);
  if (index == 2) view_.EnableFileButton(true);
}

void SettingsDialog::FileButtonClick() {
  OpenFileRecord record;
  record.filter_name = view_.UserText(IDS_FILTER_NAME);
  record.filter_pattern = velmora::dialog_text::kFilterPattern;
  record.filter_index = 0;
  // The string must really hold max_file characters, since the chooser writes the path into it.
  record.file.assign(kChooserBuffer, '\0');
  record.max_file = kChooserBuffer;
  record.file_title.assign(kChooserBuffer, '\0');
  record.max_file_title = kChooserBuffer;
  record.initial_dir = state_.BgmFolder;
  record.title = view_.UserText(IDS_CHOOSER_TITLE);
  record.flags = 0;

  state_.ApiResult = view_.ChooseFile(record);
  // Without a chosen file, the earlier file and folder stay as they were.
  if (state_.ApiResult <= 0) return;

  // A path the code page cannot spell would reach the players with stand-ins and never play.
  const std::string chosen = record.file.substr(0, record.file.find('\0'));
  const std::optional<std::string> stored = StorablePath(chosen, view_);
  if (!stored) {
    view_.MessageBoxOk(view_.UserText(IDS_NO_SHORT_NAME), velmora::host_text::kAppTitle);
    return;
  }
  state_.BgmFile = *stored;
  view_.ShowFileName(chosen);  // the name the user chose, though the file may keep the short one
  // Taken from the stored path, not the chosen one, so the folder is in the system code page that
  // initial_dir expects.
  state_.BgmFolder = FolderOf(state_.BgmFile);
}

void SettingsDialog::SetClick() {
  using namespace velmora;
  state_.ApiResult =
      view_.IniWrite(kSettingsSection, kKeyBgmKind, NumberText(state_.BgmKind), kSettingsFile);
  // The typed track reaches the state only here: "7.5" becomes 8, and text that is no number
  // becomes 0.
  state_.RepeatTrack = TrackFromText(view_.RepeatText(), view_.DecimalSeparator());
  state_.ApiResult = view_.IniWrite(kSettingsSection, kKeyRepeatTrack,
                                    NumberText(state_.RepeatTrack), kSettingsFile);
  state_.ApiResult = view_.IniWrite(kSettingsSection, kKeyBgmFile, state_.BgmFile, kSettingsFile);
  view_.Unload();
}

// Skips the settings file, but a music kind or file already picked stays in the host state.
void SettingsDialog::CancelClick() { view_.Unload(); }

void SettingsDialog::QueryUnload() { view_.EnableBannerTimer(false); }

void SettingsDialog::Unload() { AnimateClose(view_, state_.AnimPointX, state_.AnimPointY); }
