// Opens the settings dialog in this process, as Velmora.scr /c does, and measures every text it
// shows with the font of the control that shows it (GetTextExtentPoint32W; another process cannot
// select a control's font). Prints one JSON line per window of the dialog: its class, id, parent
// id, rectangle in the dialog's client coordinates, text and the text's extent; then closes the
// dialog. Exit code 0 when it measured the dialog, 1 when no dialog opened.
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/win32/wide_text.h"
#include "common/window_titles.h"
#include "host/host_state.h"
#include "host/settings_dialog/win32/show_settings_dialog.h"

namespace {

constexpr UINT kLookEveryMs = 200;
bool measured = false;

std::string Json(const std::wstring& text) {
  std::string out = "\"";
  for (char c : from_wide(text, CP_UTF8)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::wstring TextOf(HWND w) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND w) {
  wchar_t name[128] = L"";
  GetClassNameW(w, name, 128);
  return name;
}

void Print(HWND dialog, HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  const std::wstring text = TextOf(w);
  SIZE extent = {0, 0};
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
  if (font && !text.empty()) {
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
  }
  HWND parent = GetParent(w);
  std::printf("{\"class\": %s, \"id\": %d, \"parent\": %d, \"rect\": [%ld, %ld, %ld, %ld], "
              "\"text\": %s, \"font\": %s, \"extent\": [%ld, %ld]}\n",
              Json(ClassOf(w)).c_str(), GetDlgCtrlID(w), parent == dialog ? 0 : GetDlgCtrlID(parent),
              r.left, r.top, r.right, r.bottom, Json(text).c_str(), font ? "true" : "false",
              extent.cx, extent.cy);
}

BOOL CALLBACK PrintChild(HWND w, LPARAM dialog) {
  Print(reinterpret_cast<HWND>(dialog), w);
  return TRUE;
}

void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD) {
  const std::wstring caption = [] {
    const char* utf8 = velmora::kDialogCaption;
    wchar_t wide[64] = L"";
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 64);
    return std::wstring(wide);
  }();
  HWND dialog = FindWindowW(L"Orvane_P", caption.c_str());
  if (!dialog || !IsWindowVisible(dialog)) return;
  KillTimer(nullptr, timer);
  RECT client;
  GetClientRect(dialog, &client);
  std::printf("{\"dialog\": true, \"client\": [%ld, %ld]}\n", client.right, client.bottom);
  EnumChildWindows(dialog, PrintChild, reinterpret_cast<LPARAM>(dialog));
  std::fflush(stdout);
  measured = true;
  PostMessageW(dialog, WM_CLOSE, 0, 0);
}

}  // namespace

int main() {
  SetProcessDPIAware();  // as the host's manifest declares
  SetTimer(nullptr, 0, kLookEveryMs, Look);
  HostState state;  // nothing loaded: the dialog as a first start shows it
  ShowSettingsDialogModal(GetModuleHandleW(nullptr), state);
  return measured ? 0 : 1;
}
