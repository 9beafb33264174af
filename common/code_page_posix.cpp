// The system code page where there is no Windows (the native tests and tools): Latin-1, which has
// no double-byte characters.
#include "common/code_page.h"

bool ansi_lead_byte(unsigned char) { return false; }

// Latin-1: each byte is the character of that number.
std::u16string ansi_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (unsigned char c : text) out += static_cast<char16_t>(c);
  return out;
}

std::string utf16_to_ansi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A surrogate pair is one character the code page cannot spell.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    }
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}
