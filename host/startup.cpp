// The host's start-up: the single-instance test, then the switch picks the preview, the settings
// dialog or the hidden run-mode window.
#include "host/startup.h"

#include <limits>

#include "common/window_titles.h"
#include "host/command_line.h"
#include "host/host_texts.h"
#include "host/preview.h"
#include "host/settings_file.h"
#include "host/texts/text_ids.h"

namespace {

namespace text = velmora::host_text;

// Whole screen pixels from twips: both whole numbers, the quotient cut; false when it does not fit
// 16 bits (the value then stays as it was).
bool ScreenPixels(std::int32_t twips, std::int32_t twips_per_pixel, std::int16_t& pixels) {
  if (twips_per_pixel == 0) return false;
  std::int32_t quotient = twips / twips_per_pixel;
  if (quotient < std::numeric_limits<std::int16_t>::min() ||
      quotient > std::numeric_limits<std::int16_t>::max())
    return false;
  pixels = static_cast<std::int16_t>(quotient);
  return true;
}

// The settings file's number form: a blank before zero and positive numbers.
std::string NumberForm(std::int32_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace

std::string RendererPathIn(const std::string& program_folder) {
  return program_folder + "\\" + text::kRendererFile;
}

void Main(HostPlatform& platform, HostState& state, const std::string& settings_file) {
  const std::string arguments = platform.CommandArguments();
  const std::string letter = SwitchLetter(arguments);

  // Both marks are looked up, always.
  const bool run_mode_running = platform.TopLevelWindowExists(text::kRunModeTitle);
  const bool dialog_open = platform.TopLevelWindowExists(velmora::kDialogCaption);
  if (run_mode_running || dialog_open) {
    // Settings asked for again: the open dialog may have slipped behind another window.
    if (dialog_open && letter == "C") platform.BringToFront(velmora::kDialogCaption);
    platform.EndProgram();
    return;
  }

  if (letter == "P") {
    BuildPreview(platform, state, arguments);
    return;
  }

  platform.CreateFolder(velmora::kSettingsFolder);
  LoadSettings(state, platform.ProgramFolder(), settings_file);

  // The renderer is looked up by the folder's full spelling, which any folder name has; the
  // ANSI spelling of a name outside the code page names no folder.
  if (!platform.FileExistsUtf8(RendererPathIn(platform.ProgramFolderUtf8()))) {
    platform.MessageBoxOk(platform.UserText(IDS_RENDERER_MISSING).c_str(), text::kAppTitle);
    platform.EndProgram();
    return;
  }

  if (letter == "C") {
    platform.ShowSettingsDialog();
    platform.EndProgram();
    return;
  }

  if (!arguments.empty() && letter != "S") {
    platform.EndProgram();
    return;
  }

  if (letter == "S") state.SavedCursorCount = platform.ShowCursor(0);

  std::int16_t width = 0;
  std::int16_t height = 0;
  ScreenPixels(platform.ScreenWidthTwips(), platform.TwipsPerPixelX(), width);
  ScreenPixels(platform.ScreenHeightTwips(), platform.TwipsPerPixelY(), height);
  state.ApiResult =
      IniWrite(velmora::kSettingsSection, velmora::kKeyWidth, NumberForm(width), settings_file);
  state.ApiResult =
      IniWrite(velmora::kSettingsSection, velmora::kKeyHeight, NumberForm(height), settings_file);

  // Without its window nothing would ever end the host: no timers, no watch.
  if (!platform.LoadRunModeWindow()) platform.EndProgram();
}
