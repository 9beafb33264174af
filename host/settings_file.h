// The host's settings operations: one value in or out of the settings file, loading the music
// settings into the host state, and two path operations that other parts of the host use too.
// Paths and values are bytes in the system ANSI code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "common/settings_names.h"
#include "host/host_state.h"

// The value of `key` in `section` of the file at `path` (at most 255 bytes), or "" when the file,
// the section or the key is missing.
std::string IniRead(const std::string& section, const std::string& key, const std::string& path);

// Stores `value` under `key` in `section` of the file at `path`. Returns 1 on success and 0 on
// failure, which callers keep as their ApiResult and do not report otherwise.
std::int32_t IniWrite(const std::string& section, const std::string& key, const std::string& value,
              const std::string& path);

// Loads BgmKind, RepeatTrack, BgmFile and BgmFolder of `state` from the settings file (the fixed
// one unless a test names another). `host_folder` is the host program's own folder, the music
// folder when no file is chosen.
void LoadSettings(HostState& state, const std::string& host_folder,
                  const std::string& settings_path = velmora::kSettingsFile);

// True when `path` (one trailing backslash ignored) opens as an existing file for reading. The file
// is opened and closed only, never read.
bool FileExists(std::string path, LeadBytePredicate lead_byte = ansi_lead_byte);

// The folder part of `path`: up to its last ':' or '\', without a trailing '\'.
std::string FolderOf(const std::string& path, LeadBytePredicate lead_byte = ansi_lead_byte);

// A music setting's number: the floor of a decimal number (fraction allowed, blanks around it),
// when it lies within 16 bits. False, `*out` unchanged, for anything else.
bool ParseSettingNumber(std::string_view text, std::int16_t* out);
