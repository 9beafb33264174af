// Which bytes start a double-byte character, and text between the system ANSI code page and
// Unicode. Settings text is in the system ANSI code page, where (in code page 932) the second byte
// of a character can look like '\', ']' or an ASCII letter.
#pragma once

#include <string>
#include <string_view>

using LeadBytePredicate = bool (*)(unsigned char byte);

// The system ANSI code page's lead bytes (none off Windows, where no ANSI code page applies).
bool ansi_lead_byte(unsigned char byte);

// Code page 932 (Shift-JIS): lead bytes 0x81-0x9F and 0xE0-0xFC.
bool cp932_lead_byte(unsigned char byte);

// A code page of single-byte characters only (1252 and the like).
bool no_lead_byte(unsigned char byte);

// ANSI text as UTF-16 and back, as the platform converts it (a character the code page cannot
// spell becomes its default character). Off Windows the ANSI code page is taken as Latin-1.
std::u16string ansi_to_utf16(std::string_view text);
std::string utf16_to_ansi(std::u16string_view text);

// UTF-16 as UTF-8 and back. A lone surrogate gets the three-byte form of its value, so that any
// UTF-16 text comes back unchanged; bytes that are no UTF-8 read as U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
std::u16string utf8_to_utf16(std::string_view text);
