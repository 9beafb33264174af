#include <windows.h>

#include <climits>

#include "common/code_page.h"

bool ansi_lead_byte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

std::u16string ansi_to_utf16(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, reinterpret_cast<wchar_t*>(out.data()),
                      length);
  return out;
}

std::string utf16_to_ansi(std::u16string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, size, out.data(), length, nullptr, nullptr);
  return out;
}
