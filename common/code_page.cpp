// The portable half of the code-page text: which bytes lead a double-byte character in code
// page 932, and UTF-8 to UTF-16 and back.
#include "common/code_page.h"

// Converts text between UTF-8 and UTF-16 one character at a time, and tells lead bytes for code
// page 932. Either direction decodes a character into a char32_t, then hands it to the other
// encoding's append function; no state outlives a call. Lone surrogates survive both ways, while
// malformed UTF-8 becomes U+FFFD.
bool cp932_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool no_lead_byte(unsigned char) { return false; }

namespace {

bool high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void append_utf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_utf16(std::u16string* out, char32_t c) {
  if (c < 0x10000) {
    *out += static_cast<char16_t>(c);
  } else {
    // The 20 bits left are split into two tens: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    c -= 0x10000;
    *out += static_cast<char16_t>(0xD800 + (c >> 10));
    *out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// The character that starts at `*i` in UTF-8 text (moving `*i` past it); U+FFFD for a byte that
// starts no character, advancing one byte.
char32_t next_utf8(std::string_view text, std::size_t* i) {
  const unsigned char lead = static_cast<unsigned char>(text[*i]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 1) return text[(*i)++];
  char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  // Checked before the loop reads on, so a sequence cut off by the end of the text is refused
  // without reading past it.
  bool ok = length != 0 && *i + length <= text.size();
  for (std::size_t k = 1; ok && k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[*i + k]);
    ok = (next & 0xC0) == 0x80;
    c = (c << 6) | (next & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogate values pass, because
  // append_utf8 writes lone ones this way.
  if (!ok || c < least[length] || c > 0x10FFFF) {
    // Skipping one byte keeps what follows: E3 81 41 gives two U+FFFD, then 'A'.
    ++*i;
    return 0xFFFD;
  }
  *i += length;
  return c;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (high_surrogate(c) && i + 1 < text.size() && low_surrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    append_utf8(&out, c);
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // next_utf8 moves i by at least one byte, so the loop ends on malformed input too.
  for (std::size_t i = 0; i < text.size();) append_utf16(&out, next_utf8(text, &i));
  return out;
}
