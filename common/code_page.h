// Which bytes start a double-byte character. Settings text is in the system ANSI code page, where
// (in code page 932) the second byte of a character can look like '\', ']' or an ASCII letter.
#pragma once

using LeadBytePredicate = bool (*)(unsigned char byte);

// The system ANSI code page's lead bytes (none off Windows, where no ANSI code page applies).
bool ansi_lead_byte(unsigned char byte);

// Code page 932 (Shift-JIS): lead bytes 0x81-0x9F and 0xE0-0xFC.
bool cp932_lead_byte(unsigned char byte);

// A code page of single-byte characters only (1252 and the like).
bool no_lead_byte(unsigned char byte);
