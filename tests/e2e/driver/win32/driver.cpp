// Test driver: runs under Wine beside the programs under test and works their windows from
// outside, the way a person would, with no window manager. One command per run; every window it
// reports is one JSON object on one line of standard output (UTF-8). Errors go to standard error.
//
//   test_driver COMMAND [WORDS] [--title T] [--class C] [--visible] [--timeout MS] [--force]
//               [--client] [--x X] [--y Y] [--ends-on-escape]
//
// The commands, each with its words and what it prints, are the table kCommands at the end.
// KEY is a name (ESCAPE, RETURN, SPACE, TAB, BACK, LEFT, UP, RIGHT, DOWN, F1..F12, A..Z, 0..9)
// or a virtual-key number. Exit code: 0 done, 1 not found or timed out, 2 bad usage, 3 refused.
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "tests/support/win32/bitmap_file.h"

namespace {

// ---- output ----

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size,
                      nullptr, nullptr);
  return out;
}

void write_handle(DWORD which, const std::string& line) {
  std::string data = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(which), data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
}

void emit(const std::string& line) { write_handle(STD_OUTPUT_HANDLE, line); }

int fail(int code, const std::string& message) {
  write_handle(STD_ERROR_HANDLE, "driver: " + message);
  return code;
}

std::string json_string(const std::wstring& text) {
  std::string out = "\"";
  for (char c : utf8(text)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string hex(unsigned long long value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "\"0x%llx\"", value);
  return buf;
}

std::string rect_json(const RECT& r) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

std::wstring class_of(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, 256);
  return buf;
}

std::wstring title_of(HWND hwnd) {
  wchar_t buf[1024] = {};
  GetWindowTextW(hwnd, buf, 1024);
  return buf;
}

// Text through WM_GETTEXT, which controls such as edit boxes answer from their own state.
std::wstring text_of(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
    return title_of(hwnd);
  std::vector<wchar_t> buf(length + 2, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  return std::wstring(buf.data());
}

std::string window_json(HWND hwnd, bool as_child) {
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(hwnd, &pid);
  RECT window{}, client{};
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  std::string s = "{\"hwnd\": " + hex(reinterpret_cast<UINT_PTR>(hwnd));
  s += ", \"pid\": " + std::to_string(pid) + ", \"tid\": " + std::to_string(tid);
  s += ", \"class\": " + json_string(class_of(hwnd));
  s += ", \"title\": " + json_string(title_of(hwnd));
  s += ", \"style\": " + hex(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)));
  s += ", \"exstyle\": " + hex(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  s += ", \"rect\": " + rect_json(window);
  s += ", \"client\": " + rect_json(client);
  s += ", \"client_origin\": [" + std::to_string(origin.x) + ", " + std::to_string(origin.y) + "]";
  s += std::string(", \"visible\": ") + (IsWindowVisible(hwnd) ? "true" : "false");
  s += std::string(", \"enabled\": ") + (IsWindowEnabled(hwnd) ? "true" : "false");
  if (as_child) {
    s += ", \"id\": " + std::to_string(GetDlgCtrlID(hwnd));
    s += ", \"parent\": " + hex(reinterpret_cast<UINT_PTR>(GetParent(hwnd)));
    s += ", \"text\": " + json_string(text_of(hwnd));
  }
  return s + "}";
}

// ---- arguments ----

struct Args {
  std::vector<std::wstring> words;  // positional words after the command
  std::wstring title, cls;
  bool has_title = false, has_class = false, visible = false, force = false, client = false;
  bool ends_on_escape = false;
  long timeout_ms = 5000, x = 0, y = 0;
};

long number(const std::wstring& text) { return static_cast<long>(std::wcstoll(text.c_str(), nullptr, 0)); }

HWND handle(const std::wstring& text) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(text.c_str(), nullptr, 0)));
}

Args parse(int argc, wchar_t** argv) {
  Args a;
  for (int i = 2; i < argc; ++i) {
    std::wstring w = argv[i];
    bool more = i + 1 < argc;
    if (w == L"--title" && more) { a.title = argv[++i]; a.has_title = true; }
    else if (w == L"--class" && more) { a.cls = argv[++i]; a.has_class = true; }
    else if (w == L"--timeout" && more) a.timeout_ms = number(argv[++i]);
    else if (w == L"--x" && more) a.x = number(argv[++i]);
    else if (w == L"--y" && more) a.y = number(argv[++i]);
    else if (w == L"--visible") a.visible = true;
    else if (w == L"--force") a.force = true;
    else if (w == L"--client") a.client = true;
    else if (w == L"--ends-on-escape") a.ends_on_escape = true;
    else a.words.push_back(w);
  }
  return a;
}

// ---- finding windows ----

struct Search {
  const Args* args;
  std::vector<HWND> found;
};

BOOL CALLBACK collect_top_level(HWND hwnd, LPARAM param) {
  Search* search = reinterpret_cast<Search*>(param);
  const Args& a = *search->args;
  if (a.has_title && title_of(hwnd) != a.title) return TRUE;
  if (a.has_class && _wcsicmp(class_of(hwnd).c_str(), a.cls.c_str()) != 0) return TRUE;
  if (a.visible && !IsWindowVisible(hwnd)) return TRUE;
  search->found.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> find_windows(const Args& a) {
  Search search{&a, {}};
  EnumWindows(collect_top_level, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK collect_child(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

// ---- keys ----

struct KeyName {
  const wchar_t* name;
  WORD vk;
};

const KeyName kKeys[] = {
    {L"ESCAPE", VK_ESCAPE}, {L"ESC", VK_ESCAPE}, {L"RETURN", VK_RETURN}, {L"ENTER", VK_RETURN},
    {L"SPACE", VK_SPACE},   {L"TAB", VK_TAB},    {L"BACK", VK_BACK},     {L"DELETE", VK_DELETE},
    {L"LEFT", VK_LEFT},     {L"UP", VK_UP},      {L"RIGHT", VK_RIGHT},   {L"DOWN", VK_DOWN},
    {L"HOME", VK_HOME},     {L"END", VK_END},    {L"SHIFT", VK_SHIFT},   {L"CONTROL", VK_CONTROL},
    {L"MENU", VK_MENU},     {L"ALT", VK_MENU},
};

WORD key_code(const std::wstring& name) {
  for (const KeyName& k : kKeys)
    if (_wcsicmp(k.name, name.c_str()) == 0) return k.vk;
  if (name.size() == 1 && iswalnum(name[0])) return static_cast<WORD>(towupper(name[0]));
  if ((name[0] == L'F' || name[0] == L'f') && name.size() <= 3 && iswdigit(name[1])) {
    long n = number(name.substr(1));
    if (n >= 1 && n <= 24) return static_cast<WORD>(VK_F1 + n - 1);
  }
  return static_cast<WORD>(number(name));
}

LPARAM key_lparam(WORD vk, bool up) {
  LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
  return 1 | scan | (up ? (LPARAM(1) << 30) | (LPARAM(1) << 31) : 0);
}

// ---- files, their resources, the registry ----

std::wstring version_string(const std::vector<BYTE>& block, const wchar_t* translation,
                            const wchar_t* name) {
  std::wstring query = std::wstring(L"\\StringFileInfo\\") + translation + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !length) return {};
  return static_cast<const wchar_t*>(value);
}

std::string dotted(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
         std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

int print_version(const std::wstring& file) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (!size) return fail(1, "no version record in " + utf8(file));
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return fail(1, "GetFileVersionInfo failed");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length))
    return fail(1, "no fixed version numbers");
  struct Translation { WORD language, code_page; }* translations = nullptr;
  VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                 &length);
  std::string out = "{\"file_version\": \"" + dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS) +
                    "\", \"product_version\": \"" +
                    dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS) + "\", \"translations\": [";
  std::vector<std::wstring> codes;
  for (UINT i = 0; translations && i < length / sizeof(Translation); ++i) {
    wchar_t code[16];
    std::swprintf(code, 16, L"%04x%04x", translations[i].language, translations[i].code_page);
    codes.push_back(code);
    out += (i ? ", " : "") + json_string(code);
  }
  const wchar_t* names[] = {L"FileDescription", L"FileVersion", L"InternalName", L"OriginalFilename",
                            L"ProductName", L"ProductVersion", L"CompanyName", L"LegalCopyright"};
  auto strings_of = [&](const std::wstring& code) {
    std::string object = "{";
    for (const wchar_t* name : names)
      object += (name == names[0] ? "" : ", ") + json_string(name) + ": " +
                json_string(version_string(block, code.c_str(), name));
    return object + "}";
  };
  out += "], \"strings\": " + strings_of(codes.empty() ? L"" : codes[0]) + ", \"by_translation\": {";
  for (size_t i = 0; i < codes.size(); ++i)
    out += (i ? ", " : "") + json_string(codes[i]) + ": " + strings_of(codes[i]);
  emit(out + "}}");
  return 0;
}

int print_accessible(HWND hwnd) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* object = nullptr;
  const HRESULT found = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                                   __uuidof(IAccessible), reinterpret_cast<void**>(&object));
  if (FAILED(found) || !object) return fail(1, "no accessible object: " + std::to_string(found));
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  auto text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    BSTR b = nullptr;
    std::string out = "null";
    if ((object->*get)(self, &b) == S_OK && b) out = json_string(b);
    SysFreeString(b);
    return out;
  };
  auto number_of = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) {
    VARIANT v;
    VariantInit(&v);
    std::string out = "null";
    if ((object->*get)(self, &v) == S_OK && v.vt == VT_I4) out = std::to_string(v.lVal);
    VariantClear(&v);
    return out;
  };
  emit("{\"name\": " + text(&IAccessible::get_accName) + ", \"role\": " +
       number_of(&IAccessible::get_accRole) + ", \"state\": " +
       number_of(&IAccessible::get_accState) + ", \"shortcut\": " +
       text(&IAccessible::get_accKeyboardShortcut) + "}");
  object->Release();
  return 0;
}

struct TextFit {
  HDC dc;
  HWND top;
  std::string out;
};

BOOL CALLBACK fit_one(HWND w, LPARAM data) {
  TextFit& fit = *reinterpret_cast<TextFit*>(data);
  if (!IsWindowVisible(w)) return TRUE;
  wchar_t cls[64] = L"";
  GetClassNameW(w, cls, 64);
  const bool button = _wcsicmp(cls, L"Button") == 0, text = _wcsicmp(cls, L"Static") == 0;
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  if (!button && !text) return TRUE;
  if (text && (style & SS_TYPEMASK) > SS_RIGHT && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP)
    return TRUE;  // pictures, frames and lines
  wchar_t caption[2048] = L"";
  const int n = GetWindowTextW(w, caption, 2048);
  if (n <= 0) return TRUE;
  RECT r;
  GetWindowRect(w, &r);
  const LONG type = style & BS_TYPEMASK;
  const char* kind = text ? "text"
                     : (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                        type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE)
                         ? "check"
                     : type == BS_GROUPBOX ? "group" : "push";
  RECT need = {0, 0, text ? r.right - r.left : 0, 0};
  const UINT prefix = (text && (style & SS_NOPREFIX)) ? DT_NOPREFIX : 0;
  const UINT flags = DT_CALCRECT | prefix | (text && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP
                                                 ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE);
  DrawTextW(fit.dc, caption, n, &need, flags);
  // Where the lines break: the height of each first part of the text, its first 1, 2, ... n
  // characters, wrapped the same way (a break between two characters grows the second's).
  std::string heights;
  for (int length = 1; text && length <= n; ++length) {
    RECT part = {0, 0, r.right - r.left, 0};
    DrawTextW(fit.dc, caption, length, &part, flags);
    heights += (length > 1 ? ", " : "") + std::to_string(part.bottom);
  }
  fit.out += "{\"id\": " + std::to_string(GetDlgCtrlID(w)) + ", \"class\": " + json_string(cls) +
             ", \"kind\": \"" + kind + "\", \"text\": " + json_string(caption) + ", \"rect\": [" +
             std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
             ", " + std::to_string(r.bottom) + "], \"needed\": [" + std::to_string(need.right) +
             ", " + std::to_string(need.bottom) + "], \"heights\": [" + heights + "]}\n";
  return TRUE;
}

int print_text_fit(HWND hwnd, const std::wstring& face, int points, int weight) {
  HDC dc = GetDC(hwnd);
  HFONT font = CreateFontW(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight,
                           FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
  HGDIOBJ old = SelectObject(dc, font);
  TextFit fit = {dc, hwnd, ""};
  EnumChildWindows(hwnd, fit_one, reinterpret_cast<LPARAM>(&fit));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(hwnd, dc);
  if (!fit.out.empty()) fit.out.pop_back();
  emit(fit.out);
  return 0;
}

int print_string(const std::wstring& file, UINT id) {
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return fail(1, "cannot load " + utf8(file) + " as a data file");
  wchar_t text[512] = L"";
  int length = LoadStringW(module, id, text, 512);
  FreeLibrary(module);
  if (length <= 0) return fail(1, "no string " + std::to_string(id));
  emit("{\"text\": " + json_string(text) + "}");
  return 0;
}

// Looked up at run time: a system without them still runs every other command.
int print_dpi(HWND hwnd) {
  using WindowContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using Awareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  using Equal = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
  using WindowDpi = UINT(WINAPI*)(HWND);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto window_context = reinterpret_cast<WindowContext>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  auto awareness_of = reinterpret_cast<Awareness>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  auto equal = reinterpret_cast<Equal>(
      reinterpret_cast<void*>(GetProcAddress(user32, "AreDpiAwarenessContextsEqual")));
  auto window_dpi = reinterpret_cast<WindowDpi>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  int awareness = -1;
  bool v2 = false;
  if (window_context && awareness_of) {
    DPI_AWARENESS_CONTEXT context = window_context(hwnd);
    awareness = static_cast<int>(awareness_of(context));
    v2 = equal && equal(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  }
  emit("{\"awareness\": " + std::to_string(awareness) + ", \"per_monitor_v2\": " +
       (v2 ? "true" : "false") + ", \"dpi\": " + std::to_string(window_dpi ? window_dpi(hwnd) : 0) +
       "}");
  return 0;
}

// The icon groups of a file in the order the system lists them (the first is the file's icon),
// each with its images as the group's directory names them: size, colour bits, whether stored as
// PNG, and for a bitmap how many of its pixels are partly see-through (an alpha channel in use).
BOOL CALLBACK collect_icon_group(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(
      IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<UINT_PTR>(name)) : std::wstring(name));
  return TRUE;
}

int print_icons(const std::wstring& file) {
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return fail(1, "cannot load " + utf8(file) + " as a data file");
  std::vector<std::wstring> groups;
  EnumResourceNamesW(module, MAKEINTRESOURCEW(14), collect_icon_group, reinterpret_cast<LONG_PTR>(&groups));
  auto resource = [module](LPCWSTR name, LPCWSTR type, DWORD* size) -> const BYTE* {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    *size = SizeofResource(module, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  };
  for (const std::wstring& group : groups) {
    const bool numbered = !group.empty() && std::iswdigit(group[0]);
    LPCWSTR name = numbered ? MAKEINTRESOURCEW(std::wcstoul(group.c_str(), nullptr, 10)) : group.c_str();
    DWORD size = 0;
    const BYTE* directory = resource(name, MAKEINTRESOURCEW(14), &size);
    if (!directory || size < 6) continue;
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    std::string out = "{\"group\": " + json_string(group) + ", \"images\": [";
    for (WORD i = 0; i < count && 6 + 14u * (i + 1) <= size; ++i) {
      const BYTE* entry = directory + 6 + 14 * i;
      const WORD bits = *reinterpret_cast<const WORD*>(entry + 6);
      const WORD id = *reinterpret_cast<const WORD*>(entry + 12);
      DWORD length = 0;
      const BYTE* image = resource(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3), &length);
      const bool png = image && length >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0;
      long translucent = 0;
      if (image && !png && bits == 32 && length >= 40) {
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image);
        const long pixels = header->biWidth * (header->biHeight / 2);
        for (long p = 0; p < pixels && 40 + 4 * (p + 1) <= static_cast<long>(length); ++p) {
          const BYTE alpha = image[40 + 4 * p + 3];
          translucent += alpha != 0 && alpha != 255;
        }
      }
      out += std::string(i ? ", " : "") + "{\"width\": " + std::to_string(entry[0] ? entry[0] : 256) +
             ", \"height\": " + std::to_string(entry[1] ? entry[1] : 256) + ", \"bits\": " +
             std::to_string(bits) + ", \"png\": " + (png ? "true" : "false") +
             ", \"translucent\": " + std::to_string(translucent) + "}";
    }
    emit(out + "]}");
  }
  FreeLibrary(module);
  return 0;
}

int print_manifest(const std::wstring& file) {
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
  if (!found) return fail(1, "no manifest resource 1 in " + utf8(file));
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  std::string text(bytes, SizeofResource(module, found));
  FreeLibrary(module);

  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = file.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return fail(1, "the loader refuses the manifest");
  wchar_t dpi_aware[64] = L"";
  SIZE_T written = 0;
  QueryActCtxSettingsW(0, context, nullptr, L"dpiAware", dpi_aware, 64, &written);
  wchar_t dpi_awareness[64] = L"";
  QueryActCtxSettingsW(0, context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                       L"dpiAwareness", dpi_awareness, 64, &written);
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
  QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level, sizeof level, &written);
  ReleaseActCtx(context);
  std::wstring wide(text.begin(), text.end());  // the manifest is ASCII
  emit("{\"text\": " + json_string(wide) + ", \"dpi_aware\": " + json_string(dpi_aware) +
       ", \"dpi_awareness\": " + json_string(dpi_awareness) + ", \"run_level\": " + std::to_string(level.RunLevel) + "}");
  return 0;
}

int print_registry(const std::wstring& path) {
  HKEY root = path.rfind(L"HKCU\\", 0) == 0 ? HKEY_CURRENT_USER
              : path.rfind(L"HKLM\\", 0) == 0 ? HKEY_LOCAL_MACHINE : nullptr;
  if (!root) return fail(2, "usage: registry HKCU\\KEY | HKLM\\KEY");
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str() + 5, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return fail(1, "no key " + utf8(path));
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD name_length = 256, type = 0, size = 0;
    BYTE data[4096] = {};
    size = sizeof data - 2;
    if (RegEnumValueW(key, i, name, &name_length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::string value = type == REG_DWORD ? std::to_string(*reinterpret_cast<DWORD*>(data))
                                          : json_string(reinterpret_cast<wchar_t*>(data));
    emit("{\"name\": " + json_string(name) + ", \"type\": " + std::to_string(type) +
         ", \"data\": " + value + "}");
  }
  RegCloseKey(key);
  return 0;
}

int print_long_path(const std::wstring& path) {
  wchar_t out[MAX_PATH * 2] = L"";
  if (!GetLongPathNameW(path.c_str(), out, MAX_PATH * 2)) return fail(1, "no such path " + utf8(path));
  emit("{\"path\": " + json_string(out) + "}");
  return 0;
}

// ---- the plain parent window ----

LRESULT CALLBACK parent_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_KEYDOWN && wparam == VK_ESCAPE && GetWindowLongPtrW(hwnd, GWLP_USERDATA)) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

int run_parent(const Args& a) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = parent_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = L"VelmoraTestParent";
  RegisterClassW(&wc);
  RECT r{0, 0, number(a.words[0]), number(a.words[1])};
  DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  AdjustWindowRect(&r, style, FALSE);
  std::wstring title = a.has_title ? a.title : L"Velmora test parent";
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title.c_str(), style, a.x, a.y,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                              wc.hInstance, nullptr);
  if (!hwnd) return fail(1, "CreateWindowEx failed");
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, a.ends_on_escape);  // read by parent_proc
  UpdateWindow(hwnd);
  emit(window_json(hwnd, false));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

// ---- PrintWindow into a bitmap file ----

int print_window(HWND hwnd, const std::wstring& path, bool client_only, bool from_dc) {
  RECT r{};
  if (client_only) GetClientRect(hwnd, &r); else GetWindowRect(hwnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return fail(1, "window has no area");
  BOOL printed = FALSE;
  const bool written = bitmap_file::PaintAndSave(path, w, h, [&](HDC mem) -> BOOL {
    if (!from_dc) return PrintWindow(hwnd, mem, client_only ? PW_CLIENTONLY : 0);
    HDC source = client_only ? GetDC(hwnd) : GetWindowDC(hwnd);
    const BOOL copied = BitBlt(mem, 0, 0, w, h, source, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, source);
    return copied;
  }, &printed);
  if (!written) return fail(1, "cannot write " + utf8(path));
  emit("{\"printed\": " + std::string(printed ? "true" : "false") + ", \"width\": " +
       std::to_string(w) + ", \"height\": " + std::to_string(h) + "}");
  return 0;
}

// ---- object counts of another process ----

// One entry of the system's handle list (SystemHandleInformation).
struct SystemHandleEntry {
  ULONG owner_pid;
  BYTE object_type;
  BYTE flags;
  USHORT value;
  PVOID object;
  ULONG access;
};

// Handles the process holds, from the system's list of every process's handles; -1 when unknown.
long handles_in_system_list(DWORD pid) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const NTSTATUS status = NtQuerySystemInformation(
        static_cast<SYSTEM_INFORMATION_CLASS>(16), buffer.data(), static_cast<ULONG>(buffer.size()),
        &needed);
    if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return -1;
    break;
  }
  const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
  const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(void*));
  long mine = 0;
  for (ULONG i = 0; i < count; ++i)
    if (entries[i].owner_pid == pid) ++mine;
  return mine;
}

// Live entries of the process's GDI handle table (its PEB's GdiSharedHandleTable: 65536 entries of
// 24 bytes, the object type at byte 14, 0 when the entry is free); -1 when it cannot be read.
long gdi_table_objects(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic = {};
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
    return -1;
  const char* peb = reinterpret_cast<const char*>(basic.PebBaseAddress);
  UINT64 table = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, peb + 0xF8, &table, sizeof table, &read) || table == 0) return -1;
  constexpr size_t kEntries = 65536, kEntrySize = 24;
  std::vector<unsigned char> entries(kEntries * kEntrySize);
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                         entries.size(), &read))
    return -1;
  long live = 0;
  for (size_t i = 0; i < kEntries; ++i)
    if (entries[i * kEntrySize + 14] != 0) ++live;
  return live;
}

int print_counts(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return fail(1, "OpenProcess failed");
  DWORD counted = 0;
  long handles = GetProcessHandleCount(process, &counted) && counted != 0 ? static_cast<long>(counted)
                                                                          : handles_in_system_list(pid);
  long gdi = static_cast<long>(GetGuiResources(process, GR_GDIOBJECTS));
  if (gdi == 0) gdi = gdi_table_objects(process);
  const long user = static_cast<long>(GetGuiResources(process, GR_USEROBJECTS));
  CloseHandle(process);
  emit("{\"pid\": " + std::to_string(pid) + ", \"handles\": " + std::to_string(handles) +
       ", \"gdi\": " + std::to_string(gdi) + ", \"user\": " + std::to_string(user) + "}");
  return 0;
}

// ---- commands ----

bool is_window(HWND hwnd) { return hwnd && IsWindow(hwnd); }

BOOL CALLBACK print_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info))
    emit("{\"rect\": " + rect_json(info.rcMonitor) + ", \"primary\": " +
         ((info.dwFlags & MONITORINFOF_PRIMARY) ? "true" : "false") + "}");
  return TRUE;
}

int need_window(const Args& a, size_t words, const char* usage, HWND* hwnd) {
  if (a.words.size() < words) return fail(2, std::string("usage: ") + usage);
  *hwnd = handle(a.words[0]);
  if (!is_window(*hwnd)) return fail(1, "no window " + utf8(a.words[0]));
  return 0;
}

int post_mouse(HWND hwnd, UINT msg, WPARAM buttons, long x, long y) {
  return PostMessageW(hwnd, msg, buttons, MAKELPARAM(x, y)) ? 0 : fail(1, "PostMessage failed");
}

// How long a press holds a key or button down between its two messages, as a person's does.
constexpr DWORD kPressHoldMs = 30;

// One press: the down message, a moment held, the up message. A window may end on the down (the
// renderer ends on Escape's key-down, handled while the key is held): its up then reaches no
// window, as a person's would not, and the press is done.
int press(HWND hwnd, UINT down, WPARAM down_w, LPARAM down_l, UINT up, WPARAM up_w, LPARAM up_l) {
  if (!PostMessageW(hwnd, down, down_w, down_l)) return fail(1, "PostMessage failed");
  Sleep(kPressHoldMs);
  if (PostMessageW(hwnd, up, up_w, up_l) || !IsWindow(hwnd)) return 0;
  return fail(1, "PostMessage failed");
}

// ---- the commands, one procedure each ----

int find_command(const Args& a, HWND) {
  for (HWND w : find_windows(a)) emit(window_json(w, false));
  return 0;
}

// Searches until a window matches (or, for `waitgone`, none does) or the timeout has passed.
int wait_for(const Args& a, bool want_present) {
  DWORD start = GetTickCount();
  DWORD longest = 0;  // the longest search, named in the verdict: a held-up process shows there
  for (long searches = 1;; ++searches) {
    // The verdict comes from a search begun at or after the deadline: one begun before it and
    // held up past it (a loaded machine) says nothing of the windows at the deadline.
    const DWORD began = GetTickCount();
    const bool last = static_cast<long>(began - start) >= a.timeout_ms;
    std::vector<HWND> found = find_windows(a);
    longest = std::max(longest, GetTickCount() - began);
    if (want_present && !found.empty()) {
      emit(window_json(found[0], false));
      return 0;
    }
    if (!want_present && found.empty()) return 0;
    if (last)
      return fail(1, std::string(want_present ? "timed out waiting for the window"
                                              : "the window is still there") +
                         " (" + std::to_string(searches) + " searches in " +
                         std::to_string(GetTickCount() - start) + " ms, the longest " +
                         std::to_string(longest) + " ms)");
    Sleep(20);
  }
}

int wait_command(const Args& a, HWND) { return wait_for(a, true); }
int wait_gone_command(const Args& a, HWND) { return wait_for(a, false); }

int info_command(const Args&, HWND hwnd) {
  emit(window_json(hwnd, GetParent(hwnd) != nullptr && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)));
  return 0;
}

int children_command(const Args&, HWND hwnd) {
  std::vector<HWND> kids;
  EnumChildWindows(hwnd, collect_child, reinterpret_cast<LPARAM>(&kids));
  for (HWND k : kids) emit(window_json(k, true));
  return 0;
}

int text_command(const Args&, HWND hwnd) {
  emit("{\"text\": " + json_string(text_of(hwnd)) + "}");
  return 0;
}

int click_command(const Args& a, HWND hwnd) {
  if (a.words.size() >= 3) {
    long x = number(a.words[1]), y = number(a.words[2]);
    return post_mouse(hwnd, WM_MOUSEMOVE, 0, x, y) ||
           press(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  if (!IsWindowEnabled(hwnd) && !a.force) return fail(3, "refused: the control is disabled");
  return PostMessageW(hwnd, BM_CLICK, 0, 0) ? 0 : fail(1, "PostMessage failed");
}

int mouse_at(const Args& a, HWND hwnd, UINT msg, WPARAM buttons) {
  return post_mouse(hwnd, msg, buttons, number(a.words[1]), number(a.words[2]));
}

int mouse_down_command(const Args& a, HWND hwnd) { return mouse_at(a, hwnd, WM_LBUTTONDOWN, MK_LBUTTON); }
int mouse_up_command(const Args& a, HWND hwnd) { return mouse_at(a, hwnd, WM_LBUTTONUP, 0); }
int move_command(const Args& a, HWND hwnd) { return mouse_at(a, hwnd, WM_MOUSEMOVE, 0); }

int cursor_command(const Args& a, HWND) {
  return SetCursorPos(number(a.words[0]), number(a.words[1])) ? 0 : fail(1, "SetCursorPos failed");
}

int type_command(const Args& a, HWND hwnd) {
  for (wchar_t c : a.words[1])
    if (!PostMessageW(hwnd, WM_CHAR, c, 1)) return fail(1, "PostMessage failed");
  return 0;
}

int key_command(const Args& a, HWND hwnd) {
  for (size_t i = 1; i < a.words.size(); ++i) {
    WORD vk = key_code(a.words[i]);
    if (int bad = press(hwnd, WM_KEYDOWN, vk, key_lparam(vk, false), WM_KEYUP, vk, key_lparam(vk, true)))
      return bad;
  }
  return 0;
}

int send_key_command(const Args& a, HWND hwnd) {
  SetForegroundWindow(hwnd);
  for (size_t i = 1; i < a.words.size(); ++i) {
    std::vector<WORD> keys;  // held ones first, the pressed one last
    for (size_t at = 0; at <= a.words[i].size();) {
      size_t plus = a.words[i].find(L'+', at + 1);  // a lone "+" is the key itself
      if (plus == std::wstring::npos) plus = a.words[i].size();
      keys.push_back(key_code(a.words[i].substr(at, plus - at)));
      at = plus + 1;
    }
    std::vector<INPUT> in(keys.size() * 2);
    for (size_t k = 0; k < keys.size(); ++k) {
      INPUT& down = in[k];
      INPUT& up = in[in.size() - 1 - k];
      down.type = up.type = INPUT_KEYBOARD;
      down.ki.wVk = up.ki.wVk = keys[k];
      up.ki.dwFlags = KEYEVENTF_KEYUP;
    }
    const UINT n = static_cast<UINT>(in.size());
    if (SendInput(n, in.data(), sizeof(INPUT)) != n) return fail(1, "SendInput failed");
    Sleep(kPressHoldMs);
  }
  return 0;
}

int close_command(const Args&, HWND hwnd) {
  return PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : fail(1, "PostMessage failed");
}

int system_close_command(const Args&, HWND hwnd) {
  return PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : fail(1, "PostMessage failed");
}

int place_command(const Args& a, HWND hwnd) {
  const BOOL ok = SetWindowPos(hwnd, nullptr, number(a.words[1]), number(a.words[2]),
                               number(a.words[3]), number(a.words[4]),
                               SWP_NOZORDER | SWP_NOACTIVATE);
  return ok ? 0 : fail(1, "SetWindowPos failed");
}

// The message, WPARAM and LPARAM of `post` and `send`, after the window.
struct Message {
  UINT msg;
  WPARAM w;
  LPARAM l;
};

Message message_of(const Args& a) {
  return {static_cast<UINT>(number(a.words[1])),
          static_cast<WPARAM>(std::wcstoull(a.words[2].c_str(), nullptr, 0)),
          static_cast<LPARAM>(std::wcstoll(a.words[3].c_str(), nullptr, 0))};
}

int post_command(const Args& a, HWND hwnd) {
  const Message m = message_of(a);
  return PostMessageW(hwnd, m.msg, m.w, m.l) ? 0 : fail(1, "PostMessage failed");
}

int send_command(const Args& a, HWND hwnd) {
  const Message m = message_of(a);
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, m.msg, m.w, m.l, SMTO_ABORTIFHUNG, 2000, &result))
    return fail(1, "SendMessage timed out");
  emit("{\"result\": " + std::to_string(static_cast<long long>(result)) + "}");
  return 0;
}

int text_fit_command(const Args& a, HWND hwnd) {
  return print_text_fit(hwnd, a.words[1], static_cast<int>(number(a.words[2])),
                        static_cast<int>(number(a.words[3])));
}

int accessible_command(const Args&, HWND hwnd) { return print_accessible(hwnd); }

int print_window_command(const Args& a, HWND hwnd) {
  return print_window(hwnd, a.words[1], a.client, false);
}

int capture_command(const Args& a, HWND hwnd) {
  return print_window(hwnd, a.words[1], a.client, true);
}

int screen_command(const Args&, HWND) {
  HDC screen = GetDC(nullptr);
  emit("{\"width\": " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + ", \"height\": " +
       std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ", \"bpp\": " +
       std::to_string(GetDeviceCaps(screen, BITSPIXEL)) + "}");
  ReleaseDC(nullptr, screen);
  return 0;
}

int monitors_command(const Args&, HWND) {
  EnumDisplayMonitors(nullptr, nullptr, print_monitor, 0);
  return 0;
}

int display_mode_command(const Args& a, HWND) {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(number(a.words[0]));
  mode.dmPelsHeight = static_cast<DWORD>(number(a.words[1]));
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  emit("{\"result\": " + std::to_string(ChangeDisplaySettingsA(&mode, 0)) + "}");
  return 0;
}

int code_page_command(const Args&, HWND) {
  emit("{\"acp\": " + std::to_string(GetACP()) + ", \"oemcp\": " + std::to_string(GetOEMCP()) +
       ", \"ui_language\": " + std::to_string(GetUserDefaultUILanguage()) +
       ", \"user_lcid\": " + std::to_string(GetUserDefaultLCID()) + "}");
  return 0;
}

int dpi_command(const Args&, HWND hwnd) { return print_dpi(hwnd); }
int counts_command(const Args&, HWND hwnd) { return print_counts(hwnd); }

int hold_command(const Args&, HWND) {
  GetDesktopWindow();  // brings up Wine's desktop process now, so it stays up through the run
  emit("{\"ready\": true}");
  for (;;) Sleep(INFINITE);
}

int parent_command(const Args& a, HWND) { return run_parent(a); }
int version_command(const Args& a, HWND) { return print_version(a.words[0]); }

int string_command(const Args& a, HWND) {
  return print_string(a.words[0], static_cast<UINT>(number(a.words[1])));
}

int manifest_command(const Args& a, HWND) { return print_manifest(a.words[0]); }
int icons_command(const Args& a, HWND) { return print_icons(a.words[0]); }
int registry_command(const Args& a, HWND) { return print_registry(a.words[0]); }
int long_path_command(const Args& a, HWND) { return print_long_path(a.words[0]); }

// ---- the table of commands ----

// What a command is given before it runs: its words, and for most a live window, the first word.
enum class Takes { Words, Window };

struct Command {
  const wchar_t* name;
  Takes takes;
  size_t words;       // the fewest positional words it needs, the window's handle counted
  const char* usage;  // the message of a run with fewer
  int (*act)(const Args& a, HWND hwnd);  // hwnd: the window, for a command that takes one
};

// Each command with the words it needs and what it does; every window it reports is printed as
// window_json prints it.
const Command kCommands[] = {
    // Top-level windows that match, one per line.
    {L"find", Takes::Words, 0, "find [--title T] [--class C] [--visible]", find_command},
    // Until one matches, then print it.
    {L"wait", Takes::Words, 0, "wait [--title T] [--class C] [--visible] [--timeout MS]",
     wait_command},
    // Until none matches.
    {L"waitgone", Takes::Words, 0, "waitgone [--title T] [--class C] [--timeout MS]",
     wait_gone_command},
    // One window.
    {L"info", Takes::Window, 1, "info HWND", info_command},
    // Its descendants, with control id and text.
    {L"children", Takes::Window, 1, "children HWND", children_command},
    // {"text": ...} read with WM_GETTEXT.
    {L"text", Takes::Window, 1, "text HWND", text_command},
    // Post BM_CLICK (refused when disabled, unless --force); with X Y, post button down and up at
    // that client point.
    {L"click", Takes::Window, 1, "click HWND [X Y] [--force]", click_command},
    // Post one mouse message at a client point.
    {L"mousedown", Takes::Window, 3, "mousedown HWND X Y", mouse_down_command},
    {L"mouseup", Takes::Window, 3, "mouseup HWND X Y", mouse_up_command},
    {L"move", Takes::Window, 3, "move HWND X Y", move_command},
    // SetCursorPos (screen coordinates).
    {L"cursor", Takes::Words, 2, "cursor X Y", cursor_command},
    // Post WM_CHAR for each character.
    {L"type", Takes::Window, 2, "type HWND TEXT", type_command},
    // Post WM_KEYDOWN and WM_KEYUP for each key.
    {L"key", Takes::Window, 2, "key HWND KEY...", key_command},
    // SetForegroundWindow, then SendInput each key; ALT+N, SHIFT+TAB: the keys before '+' held.
    {L"sendkey", Takes::Window, 2, "sendkey HWND KEY...", send_key_command},
    // Post WM_CLOSE | WM_SYSCOMMAND SC_CLOSE.
    {L"close", Takes::Window, 1, "close HWND", close_command},
    {L"sysclose", Takes::Window, 1, "sysclose HWND", system_close_command},
    // SetWindowPos: move and size the window.
    {L"place", Takes::Window, 5, "place HWND X Y W H", place_command},
    // Post any message (numbers: decimal or 0x hex).
    {L"post", Takes::Window, 4, "post HWND MSG WPARAM LPARAM", post_command},
    // Send it (2 s timeout), print {"result": ...}.
    {L"send", Takes::Window, 4, "send HWND MSG WPARAM LPARAM", send_command},
    // Each visible button and static text of the window: {"id", "class", "kind", "text", "rect",
    // "needed": [w, h]}, the room its text takes in that font at the screen's dpi (DrawText: one
    // line for a button, wrapped at the control's width for a static text) and, for a text,
    // "heights": that of its first 1, 2, ... characters, where the lines break; another process's
    // font cannot be selected here, so the window's own font is named.
    {L"textfit", Takes::Window, 4, "textfit HWND FACE POINTS WEIGHT", text_fit_command},
    // {"name", "role", "state", "shortcut"} of the window's client object, as a screen reader
    // reads it (AccessibleObjectFromWindow).
    {L"accessible", Takes::Window, 1, "accessible HWND", accessible_command},
    // PrintWindow into a 24-bit bitmap file.
    {L"printwindow", Takes::Window, 2, "printwindow HWND FILE.bmp [--client]",
     print_window_command},
    // BitBlt from the window's DC into such a file.
    {L"capture", Takes::Window, 2, "capture HWND FILE.bmp [--client]", capture_command},
    // {"width": ..., "height": ..., "bpp": ...}
    {L"screen", Takes::Words, 0, "screen", screen_command},
    // {"rect": [l, t, r, b], "primary": bool} for each monitor.
    {L"monitors", Takes::Words, 0, "monitors", monitors_command},
    // {"result": n} of ChangeDisplaySettings to W x H.
    {L"displaymode", Takes::Words, 2, "displaymode W H", display_mode_command},
    // {"acp", "oemcp", "ui_language", "user_lcid"} of this process.
    {L"codepage", Takes::Words, 0, "codepage", code_page_command},
    // {"awareness", "per_monitor_v2", "dpi"}: the DPI awareness the window was made with (0
    // unaware, 1 system, 2 per monitor; -1 where the system cannot say) and its DPI.
    {L"dpi", Takes::Window, 1, "dpi HWND", dpi_command},
    // {"pid", "handles", "gdi", "user"} of the process that owns the window
    // (GetProcessHandleCount, GetGuiResources; where those are not implemented, as under Wine, the
    // system's handle list and the process's GDI handle table count).
    {L"counts", Takes::Window, 1, "counts HWND", counts_command},
    // Print {"ready": true}, then live until killed.
    {L"hold", Takes::Words, 0, "hold", hold_command},
    // Open a plain window with a W x H client area, print it, live until it is closed or killed
    // (or, like the renderer, until Escape's key-down).
    {L"parent", Takes::Words, 2, "parent W H [--title T] [--x X] [--y Y] [--ends-on-escape]",
     parent_command},
    // The file's version record: fixed numbers, the translations, the strings of the first one and
    // "by_translation": those of each.
    {L"version", Takes::Words, 1, "version FILE", version_command},
    // {"text": ...}: LoadString of the file's string ID.
    {L"string", Takes::Words, 2, "string FILE ID", string_command},
    // {"text", "dpi_aware", "dpi_awareness", "run_level"}: its manifest resource, read by the
    // loader's activation context.
    {L"manifest", Takes::Words, 1, "manifest FILE", manifest_command},
    // {"group", "images": [{"width", "height", "bits", "png", "translucent"}]} of each icon group,
    // in the system's order: the first is the file's icon.
    {L"icons", Takes::Words, 1, "icons FILE", icons_command},
    // Each value of HKCU\... or HKLM\... (64-bit view): {"name", "type", "data"} (text or number).
    {L"registry", Takes::Words, 1, "registry KEY", registry_command},
    // {"path": ...}: GetLongPathName.
    {L"longpath", Takes::Words, 1, "longpath PATH", long_path_command},
};

int run(const std::wstring& name, const Args& a) {
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    HWND hwnd = nullptr;
    if (command.takes == Takes::Window) {
      if (int bad = need_window(a, command.words, command.usage, &hwnd)) return bad;
    } else if (a.words.size() < command.words) {
      return fail(2, std::string("usage: ") + command.usage);
    }
    return command.act(a, hwnd);
  }
  return fail(2, "unknown command " + utf8(name));
}

}  // namespace

int main() {
  // The first word on stderr: a run that fails without it never reached this program's own code.
  write_handle(STD_ERROR_HANDLE, "driver started");
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return fail(2, "usage: test_driver COMMAND [ARGS] (see the source)");
  return run(argv[1], parse(argc, argv));
}
