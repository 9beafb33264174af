// What the settings dialog's own controls share: the application's pointer, the parent's
// background painted behind a control, and the registration of each control's window class.
#include "host/settings_dialog/win32/controls.h"

namespace dialog_controls {

void ShowNewAppPointer(HCURSOR cursor) {
  if (cursor) {
    SetCursor(cursor);
    return;
  }
  // Back to each control's own pointer: ask the window under the pointer to set it again.
  POINT at;
  if (!GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  // Only windows of this thread are asked; sending to another thread's window would wait for that
  // thread.
  if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) {
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

bool ShowAppPointer(HWND window) {
  const auto pointer = reinterpret_cast<HCURSOR>(
      SendMessageW(GetAncestor(window, GA_ROOT), kGetAppPointer, 0, 0));
  if (!pointer) return false;
  SetCursor(pointer);
  return true;
}

void PaintParentBackground(HWND child, HDC dc) {
  HWND parent = GetParent(child);
  POINT origin = {0, 0};
  // For a child at (30, 20) the viewport moves by (-30, -20), so the parent's pixel (30, 20) lands
  // on the child's (0, 0).
  MapWindowPoints(child, parent, &origin, 1);
  POINT old;
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  // Put back so that the child's later drawing is not shifted.
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

void RegisterControlClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  // ControlState keeps its pointer in this slot, at offset 0.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

void RegisterPushButton(HINSTANCE instance);
void RegisterFramedPanel(HINSTANCE instance);
void RegisterLabel(HINSTANCE instance);

void Register(HINSTANCE instance) {
  RegisterPushButton(instance);
  RegisterFramedPanel(instance);
  RegisterLabel(instance);
}

}  // namespace dialog_controls
