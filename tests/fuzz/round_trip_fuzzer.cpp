// libFuzzer target: a round trip of the profile writer and reader over a whole file in each of its
// encodings. For any section, key and value without CR, LF or NUL, writing and then reading gives
// the value back (without its surrounding blanks and one pair of matching quotes, as the reader
// answers), every other key keeps its value, and the file stays in its encoding (with the odd last
// byte a UTF-16 file may end in).
//
// Input: an encoding byte, five names (a length byte and the bytes each: section, key, value,
// another section, another key), then the file's bytes after its byte-order mark.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "common/profile_file.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

const std::string_view kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// What the reader answers for a stored value: blanks around it and matching quotes dropped.
std::string answer_for(std::string_view value) {
  std::string t = trimmed(value);
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) {
    return t.substr(1, t.size() - 2);
  }
  return t;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names the reader might take for one another (compared more loosely than it does).
bool may_match(std::string_view a, std::string_view b) {
  std::string x = trimmed(a), y = trimmed(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (ascii_lower(x[i]) != ascii_lower(y[i])) return false;
  }
  return true;
}

// The next length-prefixed name of the input, with CR, LF and NUL made into other bytes.
std::string take_name(std::string_view* in, std::size_t most) {
  if (in->empty()) return "";
  std::size_t n = static_cast<unsigned char>(in->front()) % (most + 1);
  in->remove_prefix(1);
  std::string name(in->substr(0, n));
  in->remove_prefix(name.size());
  for (char& c : name) {
    if (c == '\r' || c == '\n' || c == '\0') c = static_cast<char>(c + 'a');
  }
  return name;
}

// A key the line form can hold: a '=' would end it early, a leading '[' could make it a header,
// and a leading byte-order mark on a file's first line would change the file's encoding.
void make_storable_key(std::string* key) {
  for (char& c : *key) {
    if (c == '=') c = '-';
  }
  std::string t = trimmed(*key);
  bool marked = false;
  for (std::string_view mark : kMarks) marked = marked || (!mark.empty() && key->rfind(mark, 0) == 0);
  if (marked || (!t.empty() && t.front() == '[')) key->insert(key->begin(), 'k');
}

bool cp932_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Whole code page 932 characters only: a lead byte without a second byte after it would take the
// next byte of the line (']', '=' or a quote) as its second half.
std::string whole_characters(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (cp932_lead_byte(static_cast<unsigned char>(s[i]))) {
      if (i + 1 < s.size() && cp932_trail_byte(static_cast<unsigned char>(s[i + 1]))) {
        out += s.substr(i++, 2);
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// The round trip over a whole file (native ANSI: Latin-1, so every name survives UTF-16 and UTF-8).
void file_round_trip(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value, const std::string& other_section,
                     const std::string& other_key, std::string_view mark) {
  std::string other_before;
  bool other_found = profile_file_find_value(file, other_section, other_key, &other_before);
  std::string written = profile_file_with_value(file, section, key, value);
  check(written.substr(0, mark.size()) == mark);
  if (mark.size() == 2) {
    // Whole characters, and an odd last byte of the file (half a character) kept as it was.
    check(written.size() % 2 == file.size() % 2);
    if (file.size() % 2 != 0) check(written.back() == file.back());
  }
  std::string read_back;
  check(profile_file_find_value(written, section, key, &read_back));
  check(profile_answer(read_back, 1 << 20) == answer_for(value));
  if (!(may_match(section, other_section) && may_match(key, other_key))) {
    std::string other_after;
    check(profile_file_find_value(written, other_section, other_key, &other_after) == other_found);
    if (other_found) check(other_after == other_before);
  }
}

// The same over ANSI text with double-byte characters.
void cp932_round_trip(std::string_view text, const std::string& section, const std::string& key,
                      const std::string& value, const std::string& other_section,
                      const std::string& other_key) {
  std::string other_before;
  bool other_found =
      profile_find_value(text, other_section, other_key, &other_before, cp932_lead_byte);
  std::string written = profile_with_value(text, section, key, value, cp932_lead_byte);
  std::string read_back;
  check(profile_find_value(written, section, key, &read_back, cp932_lead_byte));
  check(profile_answer(read_back, 1 << 20, cp932_lead_byte) == answer_for(value));
  if (!(may_match(section, other_section) && may_match(key, other_key))) {
    std::string other_after;
    check(profile_find_value(written, other_section, other_key, &other_after, cp932_lead_byte) ==
          other_found);
    if (other_found) check(other_after == other_before);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.empty()) return 0;
  std::string_view mark = kMarks[static_cast<unsigned char>(in.front()) % 4];
  in.remove_prefix(1);
  std::string section = take_name(&in, 16);
  std::string key = take_name(&in, 16);
  std::string value = take_name(&in, 64);
  std::string other_section = take_name(&in, 16);
  std::string other_key = take_name(&in, 16);
  make_storable_key(&key);
  make_storable_key(&other_key);
  std::string file = std::string(mark) + std::string(in);

  file_round_trip(file, section, key, value, other_section, other_key, mark);
  if (mark.empty()) {
    std::string key932 = whole_characters(key);
    std::string value932 = whole_characters(value);
    make_storable_key(&key932);
    cp932_round_trip(in, whole_characters(section), key932, value932,
                     whole_characters(other_section), whole_characters(other_key));
  }
  return 0;
}
