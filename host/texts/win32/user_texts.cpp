// Reads a text from the program's string table for the user's interface language, falling back to
// the English table, as UTF-8.
#include "host/texts/win32/user_texts.h"

#include <windows.h>

#include "common/win32/wide_text.h"
#include "host/texts/text_language.h"

namespace user_texts {

namespace {

// A string table is stored in blocks of 16 texts: block n + 1 holds the numbers 16n to 16n + 15,
// each as its length in UTF-16 units followed by its characters.
bool FromTable(LANGID language, int id, std::wstring& text) {
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC block = FindResourceExW(program, reinterpret_cast<LPCWSTR>(RT_STRING),
                                MAKEINTRESOURCEW(id / 16 + 1), language);
  if (!block) return false;
  HGLOBAL loaded = LoadResource(program, block);
  const auto* units = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
  if (!units) return false;
  const WCHAR* end = units + SizeofResource(program, block) / sizeof(WCHAR);
  for (int i = 0; i < id % 16 && units < end; ++i) units += 1 + *units;
  if (units >= end || *units == 0 || units + 1 + *units > end) return false;
  text.assign(units + 1, *units);
  return true;
}

}  // namespace

std::wstring Text(int id) {
  std::wstring text;
  if (FromTable(velmora::TextTableFor(GetUserDefaultUILanguage()), id, text)) return text;
  FromTable(velmora::kEnglishTexts, id, text);
  return text;
}

std::string TextUtf8(int id) { return from_wide(Text(id), CP_UTF8); }

int Number(int id) {
  int value = 0;
  for (wchar_t c : Text(id)) {
    if (c < L'0' || c > L'9') return 0;
    value = value * 10 + (c - L'0');
  }
  return value;
}

}  // namespace user_texts
