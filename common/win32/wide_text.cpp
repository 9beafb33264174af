// Text between a Windows code page and UTF-16 through the system's own conversions.
#include "common/win32/wide_text.h"

#include <windows.h>

#include <climits>

std::wstring to_wide(std::string_view text, unsigned int code_page) {
  // The system call fails on a zero length and counts in int, so empty or longer text returns
  // empty before the cast.
  if (text.empty() || text.size() > INT_MAX) return std::wstring();
  const int size = static_cast<int>(text.size());
  // Without a buffer the call only measures; a failure gives 0 and so an empty result.
  const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, out.data(), length);
  return out;
}

std::string from_wide(std::wstring_view text, unsigned int code_page) {
  if (text.empty() || text.size() > INT_MAX) return std::string();
  const int size = static_cast<int>(text.size());
  // The last two arguments must be null for CP_UTF8, or the call fails.
  const int length =
      WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}
