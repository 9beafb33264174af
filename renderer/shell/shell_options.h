// The command-line options every native shell takes (-delay, -fps, -help), in one table that the
// parser, the usage text and the documents' test read. A shell adds its own options to the usage
// as rows of the same kind and parses them itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One option as the usage and the documents show it.
struct OptionSpec {
  const char* name;      // "-delay"; every option is also taken with two dashes
  const char* argument;  // the value's name ("MICROSECONDS"), or nullptr for a switch
  const char* help;      // what it does; "{default}" and "{highest}" stand for its numbers
  // A number's default and range: a value above `highest` is taken as `highest`.
  long long default_value = 0, lowest = 0, highest = 0;
  // The span the screensaver framework's settings slider offers, within the range: the values
  // people choose (a slider over the whole range would give them no room).
  long long slider_highest = 0;
};

// The longest pause after a frame, one minute: a longer -delay is taken as this.
constexpr long kLongestDelayUs = 60L * 1000 * 1000;

// The shared options: -delay, -fps, -help (with -h, which the usage does not show).
const std::vector<OptionSpec>& shared_option_table();

// The shared options' values.
struct SharedOptions {
  long delay_us = 16667;  // pause after each frame: at most about 60 frames per second
  bool show_fps = false;
};

enum class OptionTaken {
  no,    // not a shared option: the shell's own, or unknown
  yes,   // taken, with its value if it has one (`i` is then on the value)
  help,  // -help or -h
  bad,   // a shared option whose value is missing or malformed: `error` says which
};

// The option `name` (one leading dash: a second one already dropped) at args[i]: a shared one is
// taken into `options`.
OptionTaken take_shared_option(const std::string& name, const std::vector<std::string>& args,
                               std::size_t& i, SharedOptions& options, std::string& error);

// The option name of args[i] with one leading dash: "--fps" is "-fps".
std::string option_name(const std::string& arg);

// What a command line asks for.
enum class ParseResult {
  run,   // the options are good
  help,  // -help: print the usage and end with status 0
  bad,   // an unknown option, or a value missing or malformed: `error` says which
};

// A shell's own option `name` at args[i], taken as take_shared_option takes the shared ones;
// OptionTaken::no for one it does not know.
using OwnOptionParser = std::function<OptionTaken(
    const std::string& name, const std::vector<std::string>& args, std::size_t& i,
    std::string& error)>;

// The arguments after the program name: the shared options into `options`, every other one
// through `own` (none: every other option is unknown). On ParseResult::bad `error` says what was
// wrong; otherwise it is empty.
ParseResult parse_command_line(const std::vector<std::string>& args, SharedOptions& options,
                               std::string& error, const OwnOptionParser& own = nullptr);

// What a program does with a command line that does not run: for help the usage on standard
// output and status 0; for a bad one "`program`: `error`" and the usage on standard error and
// status 1. -1 for ParseResult::run.
int answer_command_line(ParseResult result, const char* program, const std::string& usage,
                        const std::string& error);

// The usage text of `program`: the synopsis of `own` and then the shared options, and a line for
// each with its help, wrapped within 92 columns.
std::string usage_text(const char* program, const std::vector<OptionSpec>& own);

// The help text of `option` with its numbers in place of "{default}" and "{highest}".
std::string option_help(const OptionSpec& option);
