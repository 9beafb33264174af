// libFuzzer target over the profile reader, the writer's line surgery and the music settings'
// number parsing. Input: two key lengths, the two keys, then the file text.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "common/profile_file.h"
#include "host/settings_file.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Keys the writer can store and find again: letters and digits only.
std::string key_from(std::string_view bytes) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string key;
  for (unsigned char c : bytes) key += alphabet[c % (sizeof alphabet - 1)];
  return key.empty() ? "K" : key;
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// ParseSettingNumber against the C library's reading of the same text.
void check_number(std::string_view text) {
  std::int16_t value = 12345;
  bool ok = ParseSettingNumber(text, &value);
  if (!ok) {
    check(value == 12345);
    return;
  }
  std::string copy(text);
  std::size_t point = copy.find('.');
  if (point != std::string::npos && copy.size() - point > 12) return;  // beyond double's exactness
  char* end = nullptr;
  double d = std::strtod(copy.c_str(), &end);
  while (*end == ' ' || *end == '\t') ++end;
  check(*end == '\0');
  check(std::floor(d) == value);
}

void check_text(std::string_view text, const std::string& key, const std::string& other,
                LeadBytePredicate lead_byte) {
  std::string value;
  if (profile_find_value(text, "Settings", key, &value, lead_byte)) {
    std::string answer = profile_answer(value, 255, lead_byte);
    check(answer.size() <= 255);
    check(answer.size() <= value.size());
    profile_parse_int(profile_answer(value, 29, lead_byte), -1);
    check_number(answer);
  }
  std::string other_before;
  bool other_found = profile_find_value(text, "Settings", other, &other_before, lead_byte);

  // Writing one key finds it again and leaves every other key as it was.
  std::string written = profile_with_value(text, "Settings", key, " 42", lead_byte);
  std::string read_back;
  check(profile_find_value(written, "Settings", key, &read_back, lead_byte));
  check(read_back == "42");
  if (!same_name(key, other)) {
    std::string other_after;
    check(profile_find_value(written, "Settings", other, &other_after, lead_byte) == other_found);
    if (other_found) check(other_after == other_before);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t key_len = data[0] % 8;
  std::size_t other_len = data[1] % 8;
  if (size < 2 + key_len + other_len) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string key = key_from(std::string_view(bytes + 2, key_len));
  std::string other = key_from(std::string_view(bytes + 2 + key_len, other_len));
  std::string_view text(bytes + 2 + key_len + other_len, size - 2 - key_len - other_len);

  check_text(text, key, other, no_lead_byte);
  check_text(text, key, other, cp932_lead_byte);
  check_number(text.substr(0, 40));
  FolderOf(std::string(text), cp932_lead_byte);
  return 0;
}
