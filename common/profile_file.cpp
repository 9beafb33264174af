// Our own reader and writer of profile (INI) files: lines parsed as the platform's reader parses
// them, in the system code page or UTF-16, and a changed value written back through safe file
// replacement.
#include "common/profile_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/file_replace.h"

namespace {

// The blanks the platform's reader drops around names and values (0x1a is the old end-of-file mark).
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Names and values are C strings to the platform's reader: a NUL ends them.
std::string_view before_nul(std::string_view s) { return s.substr(0, s.find('\0')); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes in a character starting at `i`: two for a lead byte with a byte after it.
std::size_t char_size(std::string_view s, std::size_t i, LeadBytePredicate lead_byte) {
  return (i + 1 < s.size() && lead_byte(static_cast<unsigned char>(s[i]))) ? 2 : 1;
}

bool names_equal(std::string_view a, std::string_view b, LeadBytePredicate lead_byte) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    if (char_size(a, i, lead_byte) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
      ++i;
    }
  }
  return true;
}

// The position of the last ']' that is a character of its own, or npos.
std::size_t last_close_bracket(std::string_view s, LeadBytePredicate lead_byte) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); i += char_size(s, i, lead_byte)) {
    if (s[i] == ']' && char_size(s, i, lead_byte) == 1) found = i;
  }
  return found;
}

// One line of the text: [start, end) is its content without the line end (CR, LF or CRLF), `next`
// is where the following line starts (text.size() for the last one).
struct Line {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

Line line_at(std::string_view text, std::size_t start) {
  Line line;
  line.start = start;
  line.end = std::min(text.find_first_of("\r\n", start), text.size());
  line.next = line.end;
  if (line.next < text.size()) {
    line.next += (text[line.next] == '\r' && line.next + 1 < text.size() &&
                  text[line.next + 1] == '\n') ? 2 : 1;
  }
  return line;
}

enum class LineKind { kBlank, kHeader, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kBlank;
  std::string_view name;
  bool has_value = false;       // a key line with '='
  std::size_t value_start = 0;  // offset in the text just after '='
  std::string_view value;
  std::size_t content_end = 0;  // offset in the text after the line's last non-blank byte
};

ParsedLine parse_line(std::string_view text, const Line& line, LeadBytePredicate lead_byte) {
  ParsedLine parsed;
  std::string_view content = trim(text.substr(line.start, line.end - line.start));
  if (content.empty()) return parsed;
  parsed.content_end = static_cast<std::size_t>(content.data() + content.size() - text.data());
  if (content.front() == '[') {
    std::size_t close = last_close_bracket(content, lead_byte);
    if (close != std::string_view::npos) {
      parsed.kind = LineKind::kHeader;
      parsed.name = before_nul(trim(content.substr(1, close - 1)));
      return parsed;
    }
  }
  parsed.kind = LineKind::kKey;
  std::size_t eq = content.find('=');  // '=' is never the second byte of a character
  if (eq == std::string_view::npos) {
    parsed.name = before_nul(content);
    return parsed;
  }
  parsed.name = before_nul(trim(content.substr(0, eq)));
  parsed.has_value = true;
  parsed.value_start = static_cast<std::size_t>(content.data() + eq + 1 - text.data());
  parsed.value = before_nul(trim(content.substr(eq + 1)));
  return parsed;
}

std::size_t text_start(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a UTF-8 byte-order mark
}

// Where a key stands in the text: the first section of that name, the first key of that name in
// it, and where a new key of the section would go.
struct Location {
  bool section_found = false;
  std::size_t insert_at = 0;
  bool insert_needs_line_end = false;  // the section's last line is the file's, without a line end
  bool key_found = false;
  Line key_line;
  ParsedLine key;
};

Location locate(std::string_view text, std::string_view section, std::string_view key,
                LeadBytePredicate lead_byte) {
  section = trim(section);
  key = trim(key);
  Location loc;
  loc.insert_at = text_start(text);
  bool in_section = section.empty();  // lines before the first header form the section ""
  loc.section_found = in_section;
  for (std::size_t pos = text_start(text); pos < text.size();) {
    Line line = line_at(text, pos);
    pos = line.next;
    ParsedLine parsed = parse_line(text, line, lead_byte);
    if (parsed.kind == LineKind::kBlank) continue;
    if (parsed.kind == LineKind::kHeader) {
      if (in_section) break;
      if (!names_equal(parsed.name, section, lead_byte)) continue;
      in_section = loc.section_found = true;
    } else if (!in_section) {
      continue;
    } else if (names_equal(parsed.name, key, lead_byte)) {
      loc.key_found = true;
      loc.key_line = line;
      loc.key = parsed;
      break;
    }
    loc.insert_at = line.next;
    loc.insert_needs_line_end = line.next == line.end;
  }
  return loc;
}

enum class ReadResult { kOk, kMissing, kFailed };

ReadResult read_whole_file(const std::string& path, std::string* out) {
  out->clear();
  bool missing = false;
  std::FILE* file = open_for_reading(path, &missing);
  if (file == nullptr) return missing ? ReadResult::kMissing : ReadResult::kFailed;
  bool ok = true;
  try {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, n);
    ok = std::ferror(file) == 0;  // a folder opens on some systems but cannot be read
  } catch (const std::bad_alloc&) {
    ok = false;
  } catch (const std::length_error&) {
    ok = false;
  }
  std::fclose(file);
  if (!ok) {
    out->clear();
    out->shrink_to_fit();
  }
  return ok ? ReadResult::kOk : ReadResult::kFailed;
}

// The encodings a settings file may be saved in, told by its byte-order mark.
enum class Encoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be };

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

Encoding encoding_of(std::string_view file) {
  if (file.substr(0, 3) == kUtf8Mark) return Encoding::kUtf8;
  if (file.substr(0, 2) == kUtf16LeMark) return Encoding::kUtf16Le;
  if (file.substr(0, 2) == kUtf16BeMark) return Encoding::kUtf16Be;
  return Encoding::kAnsi;
}

bool is_utf16(Encoding encoding) {
  return encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be;
}

// How far a file without a mark is looked at for the form of UTF-16 text: its first line, within
// a few hundred bytes.
constexpr std::size_t kUnmarkedUtf16Window = 512;

// Whether the start of a file without a mark reads as UTF-16 text of that byte order, whatever
// its characters ("[設定]" shows it as plainly as "[Settings]"): its first line ends in a CR or LF
// character with no NUL character before it, or, with no line end in sight, at least a quarter of
// its characters are ASCII (a NUL high byte) and no other byte is NUL. An ASCII character must be
// text (a tab or printable), as arbitrary bytes seldom are.
bool reads_as_utf16(std::string_view start, bool big_endian) {
  const std::size_t high = big_endian ? 0 : 1;
  std::size_t characters = 0;
  std::size_t ascii = 0;
  bool nul_in_low_byte = false;  // U+3000, U+4E00 and the like
  for (std::size_t i = 0; i + 1 < start.size(); i += 2, ++characters) {
    const char high_byte = start[i + high];
    const char low_byte = start[i + 1 - high];
    nul_in_low_byte = nul_in_low_byte || low_byte == '\0';
    if (high_byte != '\0') continue;
    if (low_byte == '\r' || low_byte == '\n') return true;
    if (low_byte != '\t' && (low_byte < ' ' || low_byte > '~')) return false;  // not text
    ++ascii;
  }
  return !nul_in_low_byte && ascii > 0 && 4 * ascii >= characters;
}

// Neither reader finds anything in UTF-16 text saved without its mark, and ANSI lines written
// into it would leave it in two encodings.
bool looks_like_unmarked_utf16(std::string_view file) {
  if (encoding_of(file) != Encoding::kAnsi) return false;
  const std::string_view start = file.substr(0, kUnmarkedUtf16Window);
  return reads_as_utf16(start, false) || reads_as_utf16(start, true);
}

// The UTF-16 text after the mark (an odd last byte is half a character: LineText keeps it apart).
std::u16string utf16_units(std::string_view file, bool big_endian) {
  std::u16string units;
  units.reserve(file.size() / 2);
  for (std::size_t i = 2; i + 1 < file.size(); i += 2) {
    const auto first = static_cast<unsigned char>(file[i]);
    const auto second = static_cast<unsigned char>(file[i + 1]);
    units += static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  }
  return units;
}

std::string utf16_file(std::u16string_view units, bool big_endian) {
  std::string file(big_endian ? kUtf16BeMark : kUtf16LeMark);
  file.reserve(2 + 2 * units.size());
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    file += big_endian ? high : low;
    file += big_endian ? low : high;
  }
  return file;
}

// A file's text in the form the line rules run on, with the lead bytes that go with it: an ANSI
// file as it is; a UTF-8 file too (the rules skip its mark, and none of its bytes above 0x7F looks
// like ASCII); a UTF-16 file as UTF-8, without its mark.
class LineText {
 public:
  explicit LineText(std::string_view file) : encoding_(encoding_of(file)), text_(file) {
    if (is_utf16(encoding_)) {
      decoded_ = utf16_to_utf8(utf16_units(file, encoding_ == Encoding::kUtf16Be));
      text_ = decoded_;
      if (file.size() % 2 != 0) odd_last_byte_ = file.substr(file.size() - 1);
    }
  }
  LineText(const LineText&) = delete;  // text_ may point into decoded_
  LineText& operator=(const LineText&) = delete;

  std::string_view text() const { return text_; }
  LeadBytePredicate lead_byte() const {
    return encoding_ == Encoding::kAnsi ? ansi_lead_byte : no_lead_byte;
  }

  // A name or value of the caller (ANSI text) as this file spells it, and back.
  std::string from_ansi(std::string_view ansi) const {
    return encoding_ == Encoding::kAnsi ? std::string(ansi) : utf16_to_utf8(ansi_to_utf16(ansi));
  }
  std::string to_ansi(std::string_view text) const {
    return encoding_ == Encoding::kAnsi ? std::string(text) : utf16_to_ansi(utf8_to_utf16(text));
  }

  // The whole file again, in its own encoding, from edited line text.
  std::string file_from(std::string text) const {
    if (!is_utf16(encoding_)) return text;
    return utf16_file(utf8_to_utf16(text), encoding_ == Encoding::kUtf16Be) + odd_last_byte_;
  }

 private:
  Encoding encoding_;
  std::string decoded_;
  std::string_view text_;
  std::string odd_last_byte_;  // goes back at the end of the file as it was
};

}  // namespace

bool profile_find_value(std::string_view text, std::string_view section, std::string_view key,
                        std::string* value, LeadBytePredicate lead_byte) {
  Location loc = locate(text, section, key, lead_byte);
  if (!loc.key_found || !loc.key.has_value) return false;  // a bare name counts as no value
  value->assign(loc.key.value);
  return true;
}

// The platform's reader copies at most `max_len` characters, drops matching quotes when the
// closing one (nearly) fits, then converts to at most `max_len` bytes of whole characters.
std::string profile_answer(std::string_view value, std::size_t max_len,
                           LeadBytePredicate lead_byte) {
  std::vector<std::size_t> ends;  // the end offset of each character of the copy
  bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front();
  std::string_view rest = quoted ? value.substr(1) : value;
  std::size_t rest_chars = 0;
  for (std::size_t i = 0; i < rest.size(); ++rest_chars) {
    i += char_size(rest, i, lead_byte);
    if (ends.size() < max_len) ends.push_back(i);
  }
  if (quoted && max_len + 1 >= rest_chars && !ends.empty()) ends.pop_back();
  while (!ends.empty() && ends.back() > max_len) ends.pop_back();
  return std::string(rest.substr(0, ends.empty() ? 0 : ends.back()));
}

int profile_parse_int(std::string_view answer, int default_value) {
  if (answer.empty()) return default_value;
  std::size_t i = 0;
  const std::size_t n = answer.size();
  while (i < n && static_cast<unsigned char>(answer[i]) <= ' ') ++i;
  bool minus = false;
  if (i < n && (answer[i] == '+' || answer[i] == '-')) minus = answer[i++] == '-';
  std::uint32_t base = 10;
  if (n - i >= 2 && answer[i] == '0') {
    char mark = answer[i + 1];
    base = mark == 'x' ? 16 : mark == 'o' ? 8 : mark == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  std::uint32_t total = 0;  // wraps like the platform's 32-bit arithmetic
  for (; i < n; ++i) {
    char c = answer[i];
    std::uint32_t digit = c >= '0' && c <= '9'   ? static_cast<std::uint32_t>(c - '0')
                          : c >= 'a' && c <= 'z' ? static_cast<std::uint32_t>(c - 'a' + 10)
                          : c >= 'A' && c <= 'Z' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                                 : 99;
    if (digit >= base) break;
    total = total * base + digit;
  }
  return static_cast<int>(minus ? 0u - total : total);
}

std::string profile_with_value(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value,
                               LeadBytePredicate lead_byte) {
  Location loc = locate(text, section, key, lead_byte);
  std::string out(text);
  if (loc.key_found) {
    if (loc.key.has_value) {
      out.replace(loc.key.value_start, loc.key_line.end - loc.key.value_start, value);
    } else {
      out.insert(loc.key.content_end, "=" + std::string(value));
    }
    return out;
  }
  std::string key_line = std::string(key) + "=" + std::string(value) + "\r\n";
  if (loc.section_found) {
    out.insert(loc.insert_at, loc.insert_needs_line_end ? "\r\n" + key_line : key_line);
    return out;
  }
  if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
  out += "[" + std::string(section) + "]\r\n" + key_line;
  return out;
}

bool profile_file_find_value(std::string_view file, std::string_view section,
                             std::string_view key, std::string* value) {
  LineText lines(file);
  std::string stored;
  if (!profile_find_value(lines.text(), lines.from_ansi(section), lines.from_ansi(key), &stored,
                          lines.lead_byte())) {
    return false;
  }
  *value = lines.to_ansi(stored);
  return true;
}

std::string profile_file_with_value(std::string_view file, std::string_view section,
                                    std::string_view key, std::string_view value) {
  LineText lines(file);
  return lines.file_from(profile_with_value(lines.text(), lines.from_ansi(section),
                                            lines.from_ansi(key), lines.from_ansi(value),
                                            lines.lead_byte()));
}

namespace {

// The stored value of a key in the file at `path`; false when the file, the section or the key is
// missing, and also when the file cannot be read or held in memory.
bool stored_value(const std::string& path, std::string_view section, std::string_view key,
                  std::string* value) {
  try {
    std::string file;
    read_whole_file(path, &file);  // an unreadable file reads as an empty one
    return profile_file_find_value(file, section, key, value);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace

std::string profile_read_string(const std::string& path, std::string_view section,
                                std::string_view key, std::string_view default_value,
                                std::size_t max_len) {
  std::string value;
  if (!stored_value(path, section, key, &value)) value = default_value;
  return profile_answer(value, max_len);
}

int profile_read_int(const std::string& path, std::string_view section, std::string_view key,
                     int default_value) {
  std::string value;
  if (!stored_value(path, section, key, &value)) return default_value;
  return profile_parse_int(profile_answer(value, 29), default_value);
}

bool profile_write_string(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view value) {
  std::string target;
  if (!write_target(path, &target) || marked_read_only(target)) return false;
  // From reading the old file to renaming the new one over it, no other writer comes between.
  const WriteLock lock(target);
  if (!lock.held()) return false;
  remove_dead_writers_files(target);
  std::string new_file;
  try {
    std::string old_file;
    if (read_whole_file(target, &old_file) == ReadResult::kFailed) return false;  // keep what we cannot read
    if (looks_like_unmarked_utf16(old_file)) return false;  // keep what we cannot write in its encoding
    new_file = profile_file_with_value(old_file, section, key, value);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  std::string temp_path;
  std::FILE* file = create_file_beside(target, &temp_path);
  if (file == nullptr) return false;
  bool ok = std::fwrite(new_file.data(), 1, new_file.size(), file) == new_file.size();
  ok = std::fflush(file) == 0 && ok;
  ok = ok && sync_file_to_disk(file);
  ok = std::fclose(file) == 0 && ok;
  ok = ok && rename_replacing(temp_path, target);
  if (!ok) std::remove(temp_path.c_str());
  return ok;
}
