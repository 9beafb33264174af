// Our own reader and writer of profile (INI) files, in the form the platform's profile functions
// read and write: "[Section]" header lines, "key=value" lines, CRLF line ends, no BOM.
//
// Reading follows the platform's reader: section and key names match regardless of ASCII case
// (bytes 0x80 and above, and the second byte of a double-byte character, compare exactly), the
// first matching section and the first matching key in it count, blanks and tabs around names and
// values are dropped, a value wrapped in matching quotes loses them, and an answer is cut to whole
// characters within `max_len` bytes. Lines end at CR, LF or CRLF; keys before the first header
// belong to the section named "". A missing or unreadable file, or one too large to hold in
// memory, reads as an empty one. Paths, names and values are bytes in the system ANSI code page.
// A file that starts with a byte-order mark (UTF-8, UTF-16LE or UTF-16BE, as a text editor saves
// "Unicode") is read in that encoding, its names and values converted from and to ANSI.
//
// Writing keeps every other line of the file as it was: an existing value is replaced in place, a
// new key goes at the end of its section, a new section at the end of the file. The value is
// written unchanged after '=' (a leading blank stays). A file with a byte-order mark stays in its
// encoding (an odd last byte of a UTF-16 file stays too); one that looks like UTF-16 saved
// without its mark is not written at all, nor is a file marked read-only. A settings file that is
// a symbolic link is written where the link leads. The new file is written under a name of its
// own beside the old one and renamed over it, so a failed or killed write leaves the old file
// whole; writers take turns from reading the old file to renaming the new one (a lock file beside
// it), so that none undoes another's change, and each removes the files that killed writers left.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/code_page.h"

// The value of `key` in `section` of the file at `path`, cut to whole characters within
// `max_len` bytes; `default_value` (cut likewise) when the file, the section or the key is
// missing.
std::string profile_read_string(const std::string& path, std::string_view section,
                                std::string_view key, std::string_view default_value,
                                std::size_t max_len = 255);

// The value as an integer, as the platform's integer reader gives it: `default_value` when the
// key is missing or empty; otherwise (of its first 29 characters) blanks skipped, an optional
// sign, a leading integer (decimal, or "0x"/"0o"/"0b" prefixed) in 32-bit arithmetic, anything
// after it ignored, 0 when no digit follows.
int profile_read_int(const std::string& path, std::string_view section, std::string_view key,
                     int default_value);

// Stores `value` under `key` in `section` of the file at `path`, creating the file and the
// section when they are missing. True on success; on failure the old file is unchanged. Fails
// after about two seconds when another writer holds the file all that time.
bool profile_write_string(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view value);

// The same over a whole file's bytes held in memory, in any of the encodings above.
bool profile_file_find_value(std::string_view file, std::string_view section,
                             std::string_view key, std::string* value);
std::string profile_file_with_value(std::string_view file, std::string_view section,
                                    std::string_view key, std::string_view value);

// The same rules over ANSI text held in memory (what the functions above use). Double-byte
// characters of the text are told apart with `lead_byte`.

// True and `*value` set to the stored value (surrounding blanks removed, quotes kept, not cut)
// when `key` is found with a value.
bool profile_find_value(std::string_view text, std::string_view section, std::string_view key,
                        std::string* value, LeadBytePredicate lead_byte = ansi_lead_byte);

// What the reader answers for a stored value with room for `max_len` bytes: matching quotes
// around it removed, cut to whole characters within `max_len` bytes.
std::string profile_answer(std::string_view value, std::size_t max_len,
                           LeadBytePredicate lead_byte = ansi_lead_byte);

// The integer reading of an answer text (profile_answer with room for 29 characters).
int profile_parse_int(std::string_view answer, int default_value);

// The file contents with `value` stored under `key` in `section`, every other byte kept.
std::string profile_with_value(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value,
                               LeadBytePredicate lead_byte = ansi_lead_byte);
