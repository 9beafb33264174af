// The host's settings operations over our own profile file: one value read or written, the music
// settings loaded into the host state, and the file and folder tests that the host shares.
#include "host/settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "common/profile_file.h"

namespace {

constexpr std::size_t kAnswerBytes = 255;  // the reply buffer holds 256 with its NUL
constexpr std::size_t kNameField = 128;    // section and key names pass through fields this wide

// The byte offset where the last character of `s` starts (s not empty).
std::size_t last_char_start(const std::string& s, LeadBytePredicate lead_byte) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size();) {
    start = i;
    i += (i + 1 < s.size() && lead_byte(static_cast<unsigned char>(s[i]))) ? 2 : 1;
  }
  return start;
}

bool ends_in_backslash(const std::string& s, LeadBytePredicate lead_byte) {
  return !s.empty() && s.back() == '\\' && last_char_start(s, lead_byte) == s.size() - 1;
}

// A name as the writer sees it after its fixed field: the name, a NUL and blanks, read up to the
// NUL; so at most 128 characters, and nothing after an embedded NUL.
std::string through_name_field(const std::string& name) {
  std::string field;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size() && chars < kNameField; ++chars) {
    std::size_t n = (i + 1 < name.size() && ansi_lead_byte(static_cast<unsigned char>(name[i]))) ? 2 : 1;
    field.append(name, i, n);
    i += n;
  }
  return field.substr(0, field.find('\0'));
}

void load_number(const std::string& key, const std::string& path, std::int16_t* target) {
  std::string text = IniRead(velmora::kSettingsSection, key, path);
  if (text.empty()) {
    *target = 0;
  } else {
    ParseSettingNumber(text, target);  // not a number, or out of range: left as it was
  }
}

}  // namespace

std::string IniRead(const std::string& section, const std::string& key, const std::string& path) {
  return profile_read_string(path, section, key, "", kAnswerBytes);
}

std::int32_t IniWrite(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& path) {
  bool ok = profile_write_string(path, through_name_field(section), through_name_field(key), value);
  return ok ? 1 : 0;
}

bool ParseSettingNumber(std::string_view text, std::int16_t* out) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  constexpr long kBeyond = 100000;  // any whole part this large is out of range either way
  long whole = 0;
  std::size_t whole_digits = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++whole_digits) {
    whole = std::min(whole * 10 + (text[i] - '0'), kBeyond);
  }
  bool fraction = false;
  std::size_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fraction_digits) {
      fraction = fraction || text[i] != '0';
    }
  }
  if (i != text.size() || whole_digits + fraction_digits == 0) return false;
  long floor = negative ? -whole - (fraction ? 1 : 0) : whole;
  if (floor < -32768 || floor > 32767) return false;
  *out = static_cast<std::int16_t>(floor);
  return true;
}

void LoadSettings(HostState& state, const std::string& host_folder,
                  const std::string& settings_path) {
  load_number(velmora::kKeyBgmKind, settings_path, &state.BgmKind);
  load_number(velmora::kKeyRepeatTrack, settings_path, &state.RepeatTrack);
  state.BgmFile = IniRead(velmora::kSettingsSection, velmora::kKeyBgmFile, settings_path);
  if (state.BgmFile.empty() || !FileExists(state.BgmFile)) {
    state.BgmFile.clear();
    if (state.BgmKind == 2) state.BgmKind = 0;
  }
  state.BgmFolder = state.BgmFile.empty() ? host_folder : FolderOf(state.BgmFile);
}

bool FileExists(std::string path, LeadBytePredicate lead_byte) {
  if (ends_in_backslash(path, lead_byte)) path.pop_back();
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // Nothing is read: a pipe or a device named here could keep a read waiting for ever. A folder
  // opens on some systems; its kind tells it apart.
  struct stat status;
  bool folder = fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
  std::fclose(file);
  return !folder;
}

std::string FolderOf(const std::string& path, LeadBytePredicate lead_byte) {
  std::size_t end = 0;  // just after the last ':' or '\' that is a character of its own
  for (std::size_t i = 0; i < path.size();) {
    bool pair = i + 1 < path.size() && lead_byte(static_cast<unsigned char>(path[i]));
    if (!pair && (path[i] == ':' || path[i] == '\\')) end = i + 1;
    i += pair ? 2 : 1;
  }
  std::string folder = path.substr(0, end);
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}
