// Picks the string table of the user's interface language: Japanese for any Japanese region,
// English for every other language.
#include "host/texts/text_language.h"

namespace velmora {

namespace {
constexpr std::uint16_t kPrimaryLanguageMask = 0x03FF;  // the low ten bits; the region above
constexpr std::uint16_t kJapanese = 0x11;
}  // namespace

std::uint16_t TextTableFor(std::uint16_t ui_language) {
  return (ui_language & kPrimaryLanguageMask) == kJapanese ? kJapaneseTexts : kEnglishTexts;
}

}  // namespace velmora
