// Which string table a user's interface language gets: Japanese for Japanese in any region,
// English for every other language, region or unknown number.
#include "host/texts/text_language.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTable, JapaneseForJapaneseAndEnglishForEveryOtherLanguage) {
  struct Case {
    std::uint16_t ui_language;
    std::uint16_t table;
  };
  const Case cases[] = {
      {0x0411, velmora::kJapaneseTexts},  // Japanese (Japan)
      {0x0011, velmora::kJapaneseTexts},  // Japanese, no region
      {0x0811, velmora::kJapaneseTexts},  // Japanese with another region number
      {0x0409, velmora::kEnglishTexts},   // English (United States)
      {0x0809, velmora::kEnglishTexts},   // English (United Kingdom)
      {0x0407, velmora::kEnglishTexts},   // German: no table of its own
      {0x040C, velmora::kEnglishTexts},   // French
      {0x0412, velmora::kEnglishTexts},   // Korean
      {0x0804, velmora::kEnglishTexts},   // Chinese (simplified)
      {0x0000, velmora::kEnglishTexts},   // neutral
      {0x0111, velmora::kEnglishTexts},   // primary language 0x111: only its low byte is Japanese's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ui_language);
    EXPECT_EQ(velmora::TextTableFor(c.ui_language), c.table);
  }
}

}  // namespace
