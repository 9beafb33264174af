// Reading the host's command line by whole UTF-8 characters: the switch letter (its second
// character, in capitals) and the preview's parent window handle (the number from its fourth).
#include "host/command_line.h"

#include <cmath>

namespace {

// Byte length of the UTF-8 character that starts with `lead`.
std::size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoTo32 = 4294967296.0;

}  // namespace

std::string FromCharacter(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  // A character cut off at the end can push `at` past the size, where substr would throw; hence
  // the check below.
  for (std::size_t i = 1; i < n && at < text.size(); ++i)
    at += CharacterLength(static_cast<unsigned char>(text[at]));
  return at < text.size() ? text.substr(at) : std::string();
}

std::string SwitchLetter(const std::string& arguments) {
  std::string rest = FromCharacter(arguments, 2);
  if (rest.empty()) return {};
  std::string letter = rest.substr(0, CharacterLength(static_cast<unsigned char>(rest[0])));
  // Only a single-byte a to z is raised: "/s" gives "S".
  if (letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z') letter[0] -= 'a' - 'A';
  return letter;
}

std::int32_t PreviewParentHandle(const std::string& arguments) {
  const std::string text = FromCharacter(arguments, 4);
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skip_blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  bool in_fraction = false;
  double weight = 0.1;  // of the next fraction digit; reaches 0 in a long fraction, and stays there
  for (;; ++i) {
    // Blanks are skipped between digits too, so "12 34" reads as 1234.
    skip_blanks();
    if (i >= text.size()) break;
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (!in_fraction) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * weight;
        weight /= 10;
      }
    } else if (c == '.' && !in_fraction) {
      in_fraction = true;
    } else {
      break;
    }
  }
  if (negative) value = -value;
  double whole = std::nearbyint(value);  // halves to the even number
  // 4294967295 becomes -1, the same 32 bits read as signed.
  if (whole >= kTwoTo31 && whole < kTwoTo32) whole -= kTwoTo32;
  // Checked before the cast, which is undefined out of range; a digit run long enough to reach
  // infinity also gives 0.
  if (!(whole >= -kTwoTo31 && whole < kTwoTo31)) return 0;
  return static_cast<std::int32_t>(whole);
}
