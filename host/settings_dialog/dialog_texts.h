// The texts a person reads in the settings dialog, in one place (UTF-8; the window side shows them
// through the wide entry points, and hands the chooser's texts to the system in its code page).
#pragma once

#include "velmora_version.h"

namespace velmora::dialog_text {

inline constexpr char kCaption[] = "\u25A0Velmora\u25A0";      // "■Velmora■", also the single-instance mark
inline constexpr char kFontFace[] = "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";  // "ＭＳ Ｐゴシック"
inline constexpr char kSet[] = "\u8A2D\u5B9A";                 // "設定"
inline constexpr char kCancel[] = "\uFF77\uFF6C\uFF9D\uFF7E\uFF99";  // "ｷｬﾝｾﾙ"
inline constexpr char kFileButton[] = "...";
inline constexpr char kBgmTitle[] = "BGM";
inline constexpr char kKindNone[] = "\u306A\u3057";            // "なし"
inline constexpr char kKindCd[] = "\u97F3\u697DCD";            // "音楽CD"
inline constexpr char kKindFile[] = "MP3\u3001WAV";            // "MP3、WAV"
inline constexpr char kRepeatTrack[] = "\u66F2\u76EE\u3092\uFF98\uFF8B\uFF9F\uFF70\uFF84";  // "曲目をﾘﾋﾟｰﾄ"
inline constexpr char kCredit[] = "Velmora  version " VELMORA_VERSION_SHOWN;  // "Velmora  version 1.0"

// The open-file chooser: one filter and the title.
inline constexpr char kFilterName[] = "BGM\uFF8C\uFF67\uFF72\uFF99 (MP3 WAV)";  // "BGMﾌｧｲﾙ (MP3 WAV)"
inline constexpr char kFilterPattern[] = "*.MP3;*.WAV";
inline constexpr char kChooserTitle[] = "\uFF8C\uFF67\uFF72\uFF99\u3092\u958B\u304F";  // "ﾌｧｲﾙを開く"

// What a selector marker shows, as its window text: an empty and a filled ring.
inline constexpr char kMarkerOff[] = "\u25CB";  // "○"
inline constexpr char kMarkerOn[] = "\u25CF";   // "●"

}  // namespace velmora::dialog_text
