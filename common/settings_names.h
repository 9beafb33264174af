// Where the settings live and what they are called. Compiled into both programs.
//
// The file is bytes: the three Japanese key names are always their code-page-932 (Shift-JIS)
// bytes, on every system, so that one settings file reads the same everywhere.
#pragma once

namespace velmora {

inline constexpr char kSettingsFolder[] = "C:\\vorel_temp";
inline constexpr char kSettingsFile[] = "C:\\vorel_temp\\Velmora.ini";
inline constexpr char kSettingsSection[] = "Settings";

inline constexpr char kKeyWidth[] = "Width";
inline constexpr char kKeyHeight[] = "Height";
inline constexpr char kKeyBgmKind[] = "BGM\x8B\xE6\x95\xAA";        // "BGM区分"
inline constexpr char kKeyRepeatTrack[] = "BGM\xD8\xCB\xDF\xB0\xC4";  // "BGMﾘﾋﾟｰﾄ"
inline constexpr char kKeyBgmFile[] = "BGM\xCC\xA7\xB2\xD9";         // "BGMﾌｧｲﾙ"

}  // namespace velmora
