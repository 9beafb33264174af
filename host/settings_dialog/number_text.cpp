// The settings dialog's number texts: the track box's digits, the settings file's number form, and
// a typed track read as a number, rounded half to even.
#include "host/settings_dialog/number_text.h"

#include <cmath>
#include <cstdlib>

std::string DigitPattern(std::int32_t value) {
  return value == 0 ? std::string() : std::to_string(value);
}

std::string NumberText(std::int32_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseNumber(const std::string& text, char decimal_separator, double& value) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;

  // Rebuilt in the form from_chars reads: no "+", "." as the separator.
  std::string plain;
  std::size_t i = begin;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  // Counts digits on both sides of the separator, so with a comma separator "5," and ",5" pass
  // while a lone "," fails.
  int mantissa_digits = 0;
  while (i < end && IsDigit(text[i])) { plain += text[i++]; ++mantissa_digits; }
  if (i < end && text[i] == decimal_separator) {
    plain += '.';
    ++i;
    while (i < end && IsDigit(text[i])) { plain += text[i++]; ++mantissa_digits; }
  }
  if (mantissa_digits == 0) return false;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    int exponent_digits = 0;
    while (i < end && IsDigit(text[i])) { plain += text[i++]; ++exponent_digits; }
    if (exponent_digits == 0) return false;
  }
  // Anything left over, such as the second comma in "1,2,3", rejects the whole text and leaves
  // value unwritten.
  if (i != end) return false;

  // strtod reads "." in the C locale, which the host never changes; overflow gives HUGE_VAL (still
  // a number, just beyond any whole number we keep), underflow gives 0.
  char* stop = nullptr;
  const double parsed = std::strtod(plain.c_str(), &stop);
  if (stop != plain.c_str() + plain.size()) return false;
  value = parsed;
  return true;
}

// The floor keeps the fraction non-negative for negative input too: -2.5 gives lower -3 and
// fraction 0.5, and as -3 is odd the result is -2.
double RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

std::int16_t TrackFromText(const std::string& text, char decimal_separator) {
  double value = 0;
  if (!ParseNumber(text, decimal_separator, value)) return 0;
  const double whole = RoundHalfEven(value);
  // Tested after rounding: 32767.4 becomes 32767 and is kept, 32767.5 becomes 32768 and gives 0.
  // An overflowed HUGE_VAL stays infinite through the rounding and fails here too.
  if (!(whole >= -32768 && whole <= 32767)) return 0;
  return static_cast<std::int16_t>(whole);
}
