// The native programs' documents against their option tables: each manual page's synopsis and
// OPTIONS name exactly the program's options with the table's arguments, each number's paragraph
// gives its default and range, and the framework's settings description passes only the table's
// options, its slider with the table's default and span.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/shell/shell_options.h"
#include "renderer/x11/options.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every option of the X11 program: the X-only ones, then the shared ones.
std::map<std::string, OptionSpec> program_options() {
  std::map<std::string, OptionSpec> options;
  for (const OptionSpec& o : x11_option_table()) options.emplace(o.name, o);
  for (const OptionSpec& o : shared_option_table()) options.emplace(o.name, o);
  return options;
}

// Every option of the Wayland program: the shared ones alone.
std::map<std::string, OptionSpec> wayland_program_options() {
  std::map<std::string, OptionSpec> options;
  for (const OptionSpec& o : shared_option_table()) options.emplace(o.name, o);
  return options;
}

// An option as a document names it: its argument ("" for a switch) and what it says of it.
struct Named {
  std::string argument;
  std::string text;
};

// The man page's section `title`, up to the next .SH.
std::string section(const std::string& man, const std::string& title) {
  const std::size_t from = man.find(".SH " + title + "\n");
  if (from == std::string::npos) return {};
  const std::size_t to = man.find("\n.SH ", from + 1);
  return man.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string unescaped(std::string text) {
  for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
    text.erase(at, 1);
  return text;
}

// The entries of the OPTIONS section: after each .TP a line ".B -name [word]" or
// ".BI -name " argument"", then its paragraph.
std::multimap<std::string, Named> man_options(const std::string& man) {
  std::multimap<std::string, Named> named;
  std::istringstream lines(unescaped(section(man, "OPTIONS")));
  const std::regex entry(R"#(^\.BI? (-[a-z-]+)(?: "? ?([^"]+)"?)?$)#");
  std::string line, name;
  Named current;
  bool after_tp = false;
  auto close = [&] {
    if (!name.empty()) named.emplace(name, current);
    name.clear();
  };
  while (std::getline(lines, line)) {
    std::smatch m;
    if (line.rfind(".TP", 0) == 0 || line.rfind(".PP", 0) == 0) {
      close();
      after_tp = line.rfind(".TP", 0) == 0;
    } else if (after_tp && std::regex_match(line, m, entry)) {
      name = m[1];
      current = {m[2], ""};
      after_tp = false;
    } else if (!name.empty()) {
      current.text += line + "\n";
    }
  }
  close();
  return named;
}

// The synopsis's options: \fB-name\fP, then \fIargument\fP or \fBword\fP.
std::multimap<std::string, Named> man_synopsis(const std::string& man) {
  std::multimap<std::string, Named> named;
  const std::string synopsis = unescaped(section(man, "SYNOPSIS"));
  const std::regex option(R"#(\\fB(-[a-z-]+)\\fP(?: \\f[IB]([^\\]+)\\fP)?)#");
  for (std::sregex_iterator it(synopsis.begin(), synopsis.end(), option), end; it != end; ++it)
    named.emplace((*it)[1], Named{(*it)[2], ""});
  return named;
}

void expect_exactly_the_table(const std::multimap<std::string, Named>& named, const char* where,
                              const std::map<std::string, OptionSpec>& table) {
  for (const auto& [name, option] : table) {
    EXPECT_EQ(named.count(name), 1u) << where << " names " << name << " once";
    const auto found = named.find(name);
    if (found == named.end()) continue;
    EXPECT_EQ(lower(found->second.argument), lower(option.argument ? option.argument : ""))
        << where << ": the argument of " << name;
  }
  for (const auto& [name, entry] : named)
    EXPECT_EQ(table.count(name), 1u) << where << " names " << name << ", not an option";
}

// The manual page `file` against the program's `table`.
void expect_manual_page_of(const std::string& file, const std::map<std::string, OptionSpec>& table) {
  const std::string man = read_text(VELMORA_SOURCE_DIR "/packaging/linux/" + file);
  ASSERT_FALSE(man.empty()) << file;
  expect_exactly_the_table(man_synopsis(man), (file + ": the synopsis").c_str(), table);
  const std::multimap<std::string, Named> options = man_options(man);
  expect_exactly_the_table(options, (file + ": OPTIONS").c_str(), table);
  for (const auto& [name, option] : table) {
    if (option.default_value == 0 && option.highest == 0) continue;  // not a number
    const auto found = options.find(name);
    ASSERT_NE(found, options.end()) << file << ": " << name;
    for (long long figure : {option.default_value, option.lowest, option.highest})
      EXPECT_NE(found->second.text.find(std::to_string(figure)), std::string::npos)
          << file << ": " << name << "'s paragraph gives " << figure << ":\n"
          << found->second.text;
  }
}

TEST(OptionDocuments, TheManualPageNamesExactlyTheTablesOptions) {
  expect_manual_page_of("velmora.6.in", program_options());
}

TEST(OptionDocuments, TheWaylandManualPageNamesExactlyTheSharedOptions) {
  expect_manual_page_of("velmora-wayland.6.in", wayland_program_options());
}

TEST(OptionDocuments, TheSettingsDescriptionPassesTheTablesOptionsWithTheirNumbers) {
  const std::string xml = read_text(VELMORA_SOURCE_DIR "/packaging/linux/velmora.xml");
  ASSERT_FALSE(xml.empty());
  const std::map<std::string, OptionSpec> table = program_options();
  const std::regex argument(R"#(\barg(?:-set|-unset)?="-(-[a-z-]+)[^"]*")#");
  int passed = 0;
  for (std::sregex_iterator it(xml.begin(), xml.end(), argument), end; it != end; ++it, ++passed)
    EXPECT_EQ(table.count((*it)[1]), 1u) << (*it)[0] << " passes no option of the table";
  EXPECT_GE(passed, 3);  // --root, --delay, --fps

  const std::regex number(R"#(<number\b([^>]*)>)#");
  const std::regex attribute(R"#(([a-z-]+)="([^"]*)")#");
  int numbers = 0;
  for (std::sregex_iterator it(xml.begin(), xml.end(), number), end; it != end; ++it, ++numbers) {
    std::map<std::string, std::string> attributes;
    const std::string body = (*it)[1];
    for (std::sregex_iterator a(body.begin(), body.end(), attribute); a != end; ++a)
      attributes[(*a)[1]] = (*a)[2];
    const std::string name = attributes["arg"].substr(1, attributes["arg"].find(' ') - 1);
    const auto option = table.find(name);
    ASSERT_NE(option, table.end()) << body;
    EXPECT_EQ(attributes["default"], std::to_string(option->second.default_value)) << name;
    EXPECT_EQ(attributes["low"], std::to_string(option->second.lowest)) << name;
    EXPECT_EQ(attributes["high"], std::to_string(option->second.slider_highest)) << name;
  }
  EXPECT_EQ(numbers, 1);  // the pause
}

}  // namespace
