// The music file as the settings dialog's window asks the system for it: the wide open-file
// chooser over the dialog's record, and the spellings of a path (in the system code page, its short
// form, its long form).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/settings_dialog/settings_dialog_view.h"

namespace settings_dialog_window {

// GetOpenFileNameW over the record, owned by the window; nonzero when a file was chosen.
std::int32_t ChooseMusicFile(HWND owner, OpenFileRecord& record);
// The PathSpelling answers (storable_path.h), from the system.
std::optional<std::string> PathInCodePage(const std::string& path_utf8);
std::optional<std::string> ShortPathForm(const std::string& path_utf8);
std::string LongPathForm(const std::string& path_ansi);

}  // namespace settings_dialog_window
