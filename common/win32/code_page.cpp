// The system ANSI code page on Windows: its lead bytes and its text to and from UTF-16, as the
// system converts them.
#include <windows.h>

#include "common/code_page.h"
#include "common/win32/wide_text.h"

bool ansi_lead_byte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

std::u16string ansi_to_utf16(std::string_view text) {
  const std::wstring wide = to_wide(text, CP_ACP);
  return std::u16string(wide.begin(), wide.end());
}

std::string utf16_to_ansi(std::u16string_view text) {
  return from_wide(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()),
                   CP_ACP);
}
