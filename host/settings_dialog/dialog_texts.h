// The settings dialog's texts that are the same in every language (UTF-8): the marks it shows and
// its version line (its caption is in common/window_titles.h). The texts in the user's language
// are in the string tables (host/texts/text_ids.h).
#pragma once

#include "velmora_version.h"

namespace velmora::dialog_text {

inline constexpr char kFileButton[] = "...";
inline constexpr char kCredit[] = "Velmora  version " VELMORA_VERSION_SHOWN;  // "Velmora  version 1.0"

// The pattern of the open-file chooser's one filter.
inline constexpr char kFilterPattern[] = "*.MP3;*.WAV";

// What a selector marker shows, as its window text: an empty and a filled ring.
inline constexpr char kMarkerOff[] = "\u25CB";  // "○"
inline constexpr char kMarkerOn[] = "\u25CF";   // "●"

}  // namespace velmora::dialog_text
