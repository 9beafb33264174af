// The shared options' table, parser and usage text.
#include "renderer/shell/shell_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Reads a command line into SharedOptions and builds the usage text from rows of OptionSpec.
// parse_command_line offers each argument to take_shared_option first and to the shell's own
// parser after that, and stops at the first help or error. A parser that consumes a value moves
// the shared index onto it, so the loop steps past it. The table feeds the usage alone: a new
// shared option needs both a row there and a branch in take_shared_option.
constexpr long kDefaultDelayUs = SharedOptions().delay_us;
constexpr std::size_t kWidth = 92;  // the usage's columns

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A pause in microseconds: decimal digits only; any number above the longest pause (however many
// digits it has) is the longest pause.
bool parse_delay(const std::string& text, long& delay_us) {
  // An empty argument is refused rather than read as 0.
  if (text.empty()) return false;
  std::uint64_t value = 0;
  bool longest = false;
  for (char c : text) {
    if (!is_digit(c)) return false;
    // Past the limit the value stops growing, but the digits are still checked: 60000001 becomes
    // 60000000, while "99999999x" is refused.
    if (!longest) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    longest = longest || value > static_cast<std::uint64_t>(kLongestDelayUs);  // value never wraps
  }
  // Written only on success, so a refused value leaves the caller's delay as it was.
  delay_us = longest ? kLongestDelayUs : static_cast<long>(value);
  return true;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, or it would match without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
}

// `units` joined by spaces into lines of at most `width` columns, the first starting at column
// `first_column`, each further one after `indent` spaces.
std::string wrapped(const std::vector<std::string>& units, std::size_t first_column,
                    std::size_t indent, std::size_t width) {
  std::string out, line;
  std::size_t column = first_column;
  for (const std::string& unit : units) {
    // The 1 is the joining space. From column 11 with 75 characters on the line, a unit of 5 just
    // fits in 92 and one of 6 starts a new line. A unit is never split, so one that is too long
    // runs past the width.
    if (!line.empty() && column + line.size() + 1 + unit.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      column = indent;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + unit;
  }
  return out + line + "\n";
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    // Runs of spaces give empty pieces, which are dropped: "a  b" is two words.
    if (to > from) words.push_back(text.substr(from, to - from));
    // At the end of the text this puts `from` past the size, which ends the loop.
    from = to + 1;
  }
  return words;
}

}  // namespace

const std::vector<OptionSpec>& shared_option_table() {
  // Built at the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<OptionSpec> table = {
      {"-delay", "MICROSECONDS",
       "pause this long after each frame (default {default}; 0: as fast as it can; at most "
       "{highest}, one minute: a longer pause is taken as that)",
       kDefaultDelayUs, 0, kLongestDelayUs, 100000},
      {"-fps", nullptr, "show the frames per second in the lower left corner"},
      {"-help", nullptr, "show this text"},
  };
  return table;
}

std::string option_name(const std::string& arg) {
  // "--" alone has no name behind the dashes and stays as it is.
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' ? arg.substr(1) : arg;
}

OptionTaken take_shared_option(const std::string& name, const std::vector<std::string>& args,
                               std::size_t& i, SharedOptions& options, std::string& error) {
  if (name == "-delay") {
    // The length test comes first and keeps args[i + 1] in range. In "-delay -fps" the second word
    // is taken as the value and refused for its dash.
    if (i + 1 >= args.size() || !parse_delay(args[i + 1], options.delay_us)) {
      error = "-delay needs a number of microseconds";
      return OptionTaken::bad;
    }
    ++i;
    return OptionTaken::yes;
  }
  if (name == "-fps") {
    options.show_fps = true;
    return OptionTaken::yes;
  }
  if (name == "-help" || name == "-h") return OptionTaken::help;
  return OptionTaken::no;
}

ParseResult parse_command_line(const std::vector<std::string>& args, SharedOptions& options,
                               std::string& error, const OwnOptionParser& own) {
  // Only the error is reset: options taken before a bad argument keep their new values in
  // `options`.
  error.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string name = option_name(args[i]);
    OptionTaken taken = take_shared_option(name, args, i, options, error);
    // The shell's parser sees only names the shared one did not know, so it cannot redefine
    // -delay, -fps, -help or -h.
    if (taken == OptionTaken::no && own) taken = own(name, args, i, error);
    switch (taken) {
      case OptionTaken::yes:
        break;
      case OptionTaken::help:
        return ParseResult::help;
      case OptionTaken::bad:
        return ParseResult::bad;
      case OptionTaken::no:
        // Names the argument as it was typed, with both dashes if it had them.
        error = "unknown option " + args[i];
        return ParseResult::bad;
    }
  }
  return ParseResult::run;
}

int answer_command_line(ParseResult result, const char* program, const std::string& usage,
                        const std::string& error) {
  switch (result) {
    case ParseResult::help:
      std::fputs(usage.c_str(), stdout);
      return 0;
    case ParseResult::bad:
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      std::fputs(usage.c_str(), stderr);
      return 1;
    case ParseResult::run:
      break;
  }
  // Cannot be mistaken for the exit statuses 0 and 1 above.
  return -1;
}

std::string option_help(const OptionSpec& option) {
  std::string help = option.help;
  replace_all(help, "{default}", std::to_string(option.default_value));
  replace_all(help, "{highest}", std::to_string(option.highest));
  return help;
}

std::string usage_text(const char* program, const std::vector<OptionSpec>& own) {
  std::vector<OptionSpec> all = own;
  all.insert(all.end(), shared_option_table().begin(), shared_option_table().end());
  const std::string lead = std::string("usage: ") + program;
  std::vector<std::string> synopsis;
  for (const OptionSpec& option : all)
    synopsis.push_back(std::string("[") + option.name +
                       (option.argument ? std::string(" ") + option.argument : "") + "]");
  // Further lines of the synopsis start below its first bracket: after "usage: foo", 10
  // characters, that is column 11.
  std::string usage = lead + " " + wrapped(synopsis, lead.size() + 1, lead.size() + 1, kWidth);
  std::vector<std::string> heads;
  std::size_t help_column = 0;
  for (const OptionSpec& option : all) {
    heads.push_back(std::string("  ") + option.name +
                    (option.argument ? std::string(" ") + option.argument : ""));
    // The widest head sets the column for all: "  -delay MICROSECONDS" is 21 characters, so the
    // help starts at 23 or further right.
    help_column = std::max(help_column, heads.back().size() + 2);
  }
  // No head is wider than help_column - 2, so the padding is at least two spaces and its unsigned
  // subtraction cannot wrap.
  for (std::size_t i = 0; i < all.size(); ++i)
    usage += heads[i] + std::string(help_column - heads[i].size(), ' ') +
             wrapped(words_of(option_help(all[i])), help_column, help_column, kWidth);
  return usage + "Every option may also be written with two dashes.\n";
}
