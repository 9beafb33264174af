// The settings dialog's file chooser and its paths in the system's spellings.
#include "host/settings_dialog/win32/music_file_paths.h"

#include <commdlg.h>

#include <vector>

#include "common/win32/wide_text.h"

namespace settings_dialog_window {

namespace {

std::wstring Wide(const char* utf8) { return to_wide(utf8, CP_UTF8); }

// The folder the chooser opens in: BgmFolder, which is spelled in the system code page. With no
// file chosen yet it is the program's own folder, whose name the code page may spell only with
// stand-ins; the chooser then opens in the folder's real, wide name.
std::wstring ChooserFolder(const std::string& folder_ansi) {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (n < program.size()) {
      program.resize(n);
      break;
    }
    program.resize(program.size() * 2);
  }
  program.resize(program.find_last_of(L'\\') == std::wstring::npos ? 0 : program.find_last_of(L'\\'));
  if (from_wide(program, CP_ACP) == folder_ansi) return program;
  return to_wide(folder_ansi, CP_ACP);
}

}  // namespace

std::int32_t ChooseMusicFile(HWND owner, OpenFileRecord& record) {
  std::wstring filter = Wide(record.filter_name.c_str());
  filter += L'\0';
  filter += Wide(record.filter_pattern.c_str());
  filter += L'\0';
  filter += L'\0';
  const std::wstring title = Wide(record.title.c_str());
  const std::wstring folder = ChooserFolder(record.initial_dir);
  std::vector<wchar_t> file(record.max_file + 1, L'\0');
  std::vector<wchar_t> file_title(record.max_file_title + 1, L'\0');

  OPENFILENAMEW ofn = {};
  // The short record, without the fields of later versions, at this platform's size of it.
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleW(nullptr);
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = record.filter_index;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = record.max_file;
  ofn.lpstrFileTitle = file_title.data();
  ofn.nMaxFileTitle = record.max_file_title;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = record.flags;

  const BOOL chosen = ::GetOpenFileNameW(&ofn);
  if (chosen) {
    record.file = from_wide(file.data(), CP_UTF8);
    record.file_title = from_wide(file_title.data(), CP_UTF8);
  }
  return chosen;
}

std::optional<std::string> PathInCodePage(const std::string& path_utf8) {
  const std::wstring wide = Wide(path_utf8.c_str());
  if (wide.empty()) return std::string();
  if (GetACP() == CP_UTF8) return path_utf8;  // spells everything (and takes neither flag below)
  // No nearest-looking stand-in, and a note of every character the code page lacks.
  BOOL lacks = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                    static_cast<int>(wide.size()), nullptr, 0, nullptr, &lacks);
  if (n <= 0 || lacks) return std::nullopt;
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      ansi.data(), n, nullptr, &lacks);
  if (lacks) return std::nullopt;
  return ansi;
}

std::optional<std::string> ShortPathForm(const std::string& path_utf8) {
  const std::wstring wide = Wide(path_utf8.c_str());
  const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring short_form(needed, L'\0');
  const DWORD n = GetShortPathNameW(wide.c_str(), short_form.data(), needed);
  if (n == 0 || n >= needed) return std::nullopt;
  short_form.resize(n);
  return from_wide(short_form, CP_UTF8);
}

std::string LongPathForm(const std::string& path_ansi) {
  const std::wstring wide = to_wide(path_ansi, CP_ACP);
  const DWORD needed = wide.empty() ? 0 : GetLongPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return from_wide(wide, CP_UTF8);
  std::wstring long_form(needed, L'\0');
  const DWORD n = GetLongPathNameW(wide.c_str(), long_form.data(), needed);
  if (n == 0 || n >= needed) return from_wide(wide, CP_UTF8);
  long_form.resize(n);
  return from_wide(long_form, CP_UTF8);
}

}  // namespace settings_dialog_window
