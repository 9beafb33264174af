// Which string table speaks to the user: the Japanese one where the interface language is
// Japanese (whatever its region), the English one everywhere else. The code page plays no part.
#pragma once

#include <cstdint>

namespace velmora {

// Language numbers of the two tables (as the resource script's LANGUAGE statements give them).
inline constexpr std::uint16_t kJapaneseTexts = 0x0411;
inline constexpr std::uint16_t kEnglishTexts = 0x0409;

// The table for an interface language number (GetUserDefaultUILanguage).
std::uint16_t TextTableFor(std::uint16_t ui_language);

}  // namespace velmora
