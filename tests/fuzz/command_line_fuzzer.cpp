// libFuzzer target over the host's command line: the switch letter and the preview's parent handle.
// The input is the argument string itself; its bytes also spell a handle and a long fraction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/command_line.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return text;
}

// The letter is the start of the text from the second character on: one character, an ASCII
// letter upper-cased, any other byte or sequence as it stands.
void check_switch_letter(const std::string& arguments) {
  const std::string letter = SwitchLetter(arguments);
  const std::string rest = FromCharacter(arguments, 2);
  check(letter.empty() == rest.empty());
  check(letter.size() <= 4);
  const std::string start = rest.substr(0, letter.size());
  check(letter == (letter.size() == 1 ? upper_ascii(start) : start));
}

// A character that cannot continue a number changes nothing.
void check_number_ends(const std::string& arguments) {
  check(PreviewParentHandle(arguments) == PreviewParentHandle(arguments + "x"));
}

// Every 32-bit handle comes back from its signed and from its unsigned spelling.
void check_round_trip(std::uint32_t bits) {
  std::int32_t handle;
  std::memcpy(&handle, &bits, sizeof handle);
  check(PreviewParentHandle("/p " + std::to_string(bits)) == handle);
  check(PreviewParentHandle("/p:" + std::to_string(handle)) == handle);
}

// A whole number followed by a fraction of any length rounds to it or to the next one; the first
// fraction digit decides unless it is 4 or 5.
void check_fraction(const std::uint8_t* data, std::size_t size) {
  std::string whole;
  for (std::size_t i = 0; i < size && i < 9; ++i) whole += static_cast<char>('0' + data[i] % 10);
  if (whole.empty()) return;
  std::string fraction;
  for (std::size_t i = 9; i < size; ++i) fraction += static_cast<char>('0' + data[i] % 10);
  const std::int32_t n = std::atoi(whole.c_str());
  const std::int32_t handle = PreviewParentHandle("/p " + whole + "." + fraction);
  check(handle == n || handle == n + 1);
  if (!fraction.empty() && fraction[0] <= '3') check(handle == n);
  if (!fraction.empty() && fraction[0] >= '6') check(handle == n + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string arguments(reinterpret_cast<const char*>(data), size);
  check_switch_letter(arguments);
  check_number_ends(arguments);
  if (size >= 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data, sizeof bits);
    check_round_trip(bits);
  }
  check_fraction(data, size);
  return 0;
}
