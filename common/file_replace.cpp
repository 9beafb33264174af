// The portable part of safe file replacement: the names of a writer's new files beside the old one
// (name.PID.SERIAL.tmp), read back to find the files of writers that died.
#include "common/file_replace.h"

#include <cstddef>

namespace {

// Decimal digits only, not empty; their value in `*number` (false when it does not fit).
bool read_decimal(std::string_view digits, unsigned long* number) {
  if (digits.empty()) return false;
  unsigned long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const unsigned long digit = static_cast<unsigned long>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently: with a 32-bit maximum
    // of 4294967295, 429496729 may take a final 5 but not 6.
    if (value > (static_cast<unsigned long>(-1) - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *number = value;
  return true;
}

}  // namespace

bool is_name_beside(std::string_view file_name, std::string_view name,
                    unsigned long* process_id) {
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() < file_name.size() + 1 + kEnd.size() ||
      name.substr(0, file_name.size()) != file_name || name[file_name.size()] != '.' ||
      name.substr(name.size() - kEnd.size()) != kEnd) {
    return false;
  }
  std::string_view numbers = name.substr(file_name.size() + 1);
  numbers.remove_suffix(kEnd.size());
  // Splits at the first dot; any further dot lands in the serial, where read_decimal refuses it.
  const std::size_t dot = numbers.find('.');
  if (dot == std::string_view::npos) return false;
  unsigned long pid = 0;
  unsigned long serial = 0;
  if (!read_decimal(numbers.substr(0, dot), &pid) ||
      !read_decimal(numbers.substr(dot + 1), &serial) || pid == 0) {
    return false;
  }
  *process_id = pid;
  return true;
}
