#include "common/profile_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>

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

bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// One line of the text: [start, end) is its content without the line end, `next` is where the
// following line starts (text.size() for the last one).
struct Line {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

enum class LineKind { kBlank, kHeader, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kBlank;
  std::string_view name;
  bool has_value = false;       // a key line with '='
  std::size_t value_start = 0;  // offset in the text just after '='
  std::string_view value;
};

ParsedLine parse_line(std::string_view text, const Line& line) {
  ParsedLine parsed;
  std::string_view content = trim(text.substr(line.start, line.end - line.start));
  if (content.empty()) return parsed;
  if (content.front() == '[') {
    std::size_t close = content.rfind(']');
    if (close != std::string_view::npos) {
      parsed.kind = LineKind::kHeader;
      parsed.name = before_nul(content.substr(1, close - 1));
      return parsed;
    }
  }
  parsed.kind = LineKind::kKey;
  std::size_t eq = content.find('=');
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

Line line_at(std::string_view text, std::size_t start) {
  Line line;
  line.start = start;
  std::size_t lf = text.find('\n', start);
  if (lf == std::string_view::npos) {
    line.end = line.next = text.size();
  } else {
    line.next = lf + 1;
    line.end = (lf > start && text[lf - 1] == '\r') ? lf - 1 : lf;
  }
  return line;
}

// Where a key stands in the text: the first section of that name, the first key of that name in it.
struct Location {
  bool section_found = false;
  Line section_last;  // the last non-blank line of the section (its header when it has no other)
  bool key_found = false;
  Line key_line;
  ParsedLine key;
};

Location locate(std::string_view text, std::string_view section, std::string_view key) {
  section = trim(section);
  key = trim(key);
  Location loc;
  bool in_section = false;
  for (std::size_t pos = text_start(text); pos < text.size();) {
    Line line = line_at(text, pos);
    pos = line.next;
    ParsedLine parsed = parse_line(text, line);
    if (parsed.kind == LineKind::kHeader) {
      if (in_section) break;
      if (names_equal(parsed.name, section)) {
        in_section = loc.section_found = true;
        loc.section_last = line;
      }
      continue;
    }
    if (!in_section || parsed.kind == LineKind::kBlank) continue;
    loc.section_last = line;
    if (names_equal(parsed.name, key)) {
      loc.key_found = true;
      loc.key_line = line;
      loc.key = parsed;
      break;
    }
  }
  return loc;
}

// The platform reader's answer for a stored value with room for `max_len` bytes: matching quotes
// around it are dropped when the closing one fits.
std::string answer(std::string_view value, std::size_t max_len) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    std::string_view rest = value.substr(1);
    std::string out(rest.substr(0, max_len));
    if (max_len + 1 >= rest.size() && !out.empty()) out.pop_back();
    return out;
  }
  return std::string(value.substr(0, max_len));
}

enum class ReadResult { kOk, kMissing, kFailed };

ReadResult read_whole_file(const std::string& path, std::string* out) {
  out->clear();
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  bool ok = true;
  try {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, n);
    ok = std::ferror(file) == 0;  // a folder opens on some systems but cannot be read
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  std::fclose(file);
  if (!ok) out->clear();
  return ok ? ReadResult::kOk : ReadResult::kFailed;
}

}  // namespace

bool profile_find_value(std::string_view text, std::string_view section, std::string_view key,
                        std::string* value) {
  Location loc = locate(text, section, key);
  if (!loc.key_found || !loc.key.has_value) return false;  // a bare name counts as no value
  value->assign(loc.key.value);
  return true;
}

int profile_parse_int(std::string_view value, int default_value) {
  if (value.empty()) return default_value;
  std::size_t i = 0;
  const std::size_t n = value.size();
  while (i < n && static_cast<unsigned char>(value[i]) <= ' ') ++i;
  bool minus = false;
  if (i < n && (value[i] == '+' || value[i] == '-')) minus = value[i++] == '-';
  std::uint32_t base = 10;
  if (n - i >= 2 && value[i] == '0') {
    char mark = value[i + 1];
    base = mark == 'x' ? 16 : mark == 'o' ? 8 : mark == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  std::uint32_t total = 0;  // wraps like the platform's 32-bit arithmetic
  for (; i < n; ++i) {
    char c = value[i];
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
                               std::string_view key, std::string_view value) {
  Location loc = locate(text, section, key);
  std::string out(text);
  if (loc.key_found) {
    if (loc.key.has_value) {
      out.replace(loc.key.value_start, loc.key_line.end - loc.key.value_start, value);
    } else {
      std::string_view content = text.substr(loc.key_line.start, loc.key_line.end - loc.key_line.start);
      while (!content.empty() && is_blank(content.back())) content.remove_suffix(1);
      out.insert(loc.key_line.start + content.size(), "=" + std::string(value));
    }
    return out;
  }
  std::string key_line = std::string(key) + "=" + std::string(value) + "\r\n";
  if (loc.section_found) {
    const Line& last = loc.section_last;
    bool has_line_end = last.next > last.end;
    out.insert(last.next, has_line_end ? key_line : "\r\n" + key_line);
    return out;
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  out += "[" + std::string(section) + "]\r\n" + key_line;
  return out;
}

std::string profile_read_string(const std::string& path, std::string_view section,
                                std::string_view key, std::string_view default_value,
                                std::size_t max_len) {
  std::string text;
  read_whole_file(path, &text);  // an unreadable file reads as an empty one
  std::string value;
  if (!profile_find_value(text, section, key, &value)) return answer(default_value, max_len);
  return answer(value, max_len);
}

int profile_read_int(const std::string& path, std::string_view section, std::string_view key,
                     int default_value) {
  std::string text;
  read_whole_file(path, &text);
  std::string value;
  if (!profile_find_value(text, section, key, &value)) return default_value;
  return profile_parse_int(value, default_value);
}

bool profile_write_string(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view value) {
  std::string old_text;
  if (read_whole_file(path, &old_text) == ReadResult::kFailed) return false;  // keep what we cannot read
  std::string new_text;
  try {
    new_text = profile_with_value(old_text, section, key, value);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::string temp_path = path + ".tmp";
  std::FILE* file = std::fopen(temp_path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(new_text.data(), 1, new_text.size(), file) == new_text.size();
  ok = std::fflush(file) == 0 && ok;
  ok = ok && sync_file_to_disk(file);
  ok = std::fclose(file) == 0 && ok;
  ok = ok && rename_replacing(temp_path, path);
  if (!ok) std::remove(temp_path.c_str());
  return ok;
}
