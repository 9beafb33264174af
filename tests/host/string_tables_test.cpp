// Every language's string table holds every text the code asks for: a text missing from one table
// would show the English one, or nothing, to the users of that language, and no build would say
// so. Reads the text numbers (host/texts/text_ids.h) and each table (host/texts/win32/*.rc).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of the texts: IDS_... with their numbers.
std::map<std::string, int> TextNumbers(const std::string& header) {
  std::map<std::string, int> numbers;
  const std::regex define(R"(#define\s+(IDS_\w+)\s+(\d+))");
  for (std::sregex_iterator at(header.begin(), header.end(), define), end; at != end; ++at) {
    numbers[(*at)[1]] = std::stoi((*at)[2]);
  }
  return numbers;
}

// The names a table gives a text: each entry of its STRINGTABLE, a name and a quoted text.
std::multiset<std::string> TableEntries(const std::string& table) {
  std::multiset<std::string> names;
  const size_t begin = table.find("\nBEGIN"), end = table.find("\nEND", begin);
  if (begin == std::string::npos || end == std::string::npos) return names;
  const std::string body = table.substr(begin, end - begin);
  const std::regex entry(R"(\n\s*(IDS_\w+)\s+"(?:[^"]|"")*")");
  for (std::sregex_iterator at(body.begin(), body.end(), entry), stop; at != stop; ++at) {
    names.insert((*at)[1]);
  }
  return names;
}

TEST(StringTables, EveryLanguageHasEveryTextOnce) {
  const std::map<std::string, int> numbers = TextNumbers(ReadText(VELMORA_TEXT_IDS));
  ASSERT_FALSE(numbers.empty()) << "no text numbers read from " << VELMORA_TEXT_IDS;
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    const std::multiset<std::string> entries =
        TableEntries(ReadText(std::string(VELMORA_TEXT_TABLES) + "/" + language + ".rc"));
    for (const auto& [name, number] : numbers) {
      EXPECT_EQ(entries.count(name), 1u) << name << " (" << number << ")";
    }
    for (const std::string& name : entries) {
      EXPECT_EQ(numbers.count(name), 1u) << name << " has no number in text_ids.h";
    }
  }
}

}  // namespace
