// A stand-in for the renderer, placed as Velmora.dll in a copy of the bin folder. Its environment
// (inherited from the host) says what to do:
//   VELMORA_STAND_IN        "<delay ms> window" opens an "Orvane_VC" window after the delay and
//                           closes on Escape; "<delay ms> exit" ends after the delay with code 0.
//   VELMORA_STAND_IN_REPORT a file that receives the settings file's bytes as found at start.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void ReportSettings(const char* report) {
  std::FILE* out = std::fopen(report, "wb");
  if (out == nullptr) return;
  if (std::FILE* in = std::fopen("C:\\vorel_temp\\Velmora.ini", "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
    std::fclose(in);
  } else {
    std::fputs("(no settings file)", out);
  }
  std::fclose(out);
}

}  // namespace

int main() {
  if (const char* report = std::getenv("VELMORA_STAND_IN_REPORT")) ReportSettings(report);
  const char* plan = std::getenv("VELMORA_STAND_IN");
  int delay = 0;
  char mode[16] = "window";
  if (plan != nullptr) std::sscanf(plan, "%d %15s", &delay, mode);
  Sleep(static_cast<DWORD>(delay));
  if (std::strcmp(mode, "exit") == 0) return 0;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "OGLC_Class";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "OGLC_Class", "Orvane_VC", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                              nullptr, nullptr, wc.hInstance, nullptr);
  SetFocus(hwnd);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
