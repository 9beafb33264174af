// The renderer's Windows shell: one borderless window with an OpenGL context over every monitor,
// and a busy loop that handles messages first and draws a frame whenever the queue is empty. Each
// monitor shows the whole scene in its own rectangle of the window, in that monitor's own pixels:
// the program's manifest declares it aware of each monitor's DPI, so the rectangles it is given
// are physical and nothing is stretched. Escape ends it.
#include <windows.h>

#include <GL/gl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/profile_file.h"
#include "common/settings_names.h"
#include "common/window_titles.h"
#include "renderer/frame_clock.h"
#include "renderer/monitor_layout.h"
#include "renderer/scene.h"
#include "renderer/shell/frame_driver.h"

namespace {

constexpr char kWindowClass[] = "OGLC_Class";
constexpr UINT_PTR kTimerId = 123;
constexpr UINT kTimerPeriodMs = 500;
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

// The performance counter, or the system's milliseconds where the counter reports no frequency.
struct CounterClock {
  std::int64_t frequency = 0;
  bool ticks = false;
};

// Everything the shell keeps, owned by WinMain and reached by the window procedure.
struct Shell {
  std::int32_t screen_width = 0;  // the settings' Width, 1024 when absent or 0
  std::int32_t screen_height = 0;
  std::uint8_t screen_bpp = 0;
  PIXELFORMATDESCRIPTOR pixel_format = {
      40, 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA,
      0,                    // cColorBits: the desktop's depth, on first use
      0, 0, 0, 0, 0, 0,     // red, green, blue sizes and shifts
      0, 0,                 // alpha
      0, 0, 0, 0, 0,        // accumulation
      0,                    // cDepthBits: the desktop's depth, on first use
      0, 0,                 // stencil, auxiliary buffers
      PFD_MAIN_PLANE, 0, 0, 0, 0};
  bool pixel_format_filled = false;
  HGLRC gl_context = nullptr;
  HWND window = nullptr;
  CounterClock counter;
  FrameSource frames;  // each frame's reading: the counter, or the tests' fixed rate
  FrameClock clock;
  SceneState scene;
  std::vector<SceneView> views;  // one per monitor; a single one follows the client size
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor record is 40 bytes");

#ifdef __GNUC__
__attribute__((format(printf, 1, 2)))
#endif
void debug_printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[sizeof buffer - 1] = '\0';
  OutputDebugStringA(buffer);
}

void read_screen_settings(Shell& shell) {
  shell.screen_width = profile_read_int(velmora::kSettingsFile, velmora::kSettingsSection,
                                        velmora::kKeyWidth, kDefaultWidth);
  if (shell.screen_width == 0) shell.screen_width = kDefaultWidth;
  shell.screen_height = profile_read_int(velmora::kSettingsFile, velmora::kSettingsSection,
                                         velmora::kKeyHeight, kDefaultHeight);
  if (shell.screen_height == 0) shell.screen_height = kDefaultHeight;
  HDC screen = GetDC(nullptr);
  shell.screen_bpp = static_cast<std::uint8_t>(GetDeviceCaps(screen, BITSPIXEL));
  ReleaseDC(nullptr, screen);
  ShowCursor(FALSE);
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<ScreenRect>*>(list)->push_back(
        {r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  return TRUE;
}

// The monitors the system reports, in its order, each mirror of another left out.
std::vector<ScreenRect> system_monitors() {
  std::vector<ScreenRect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  return distinct_monitors(monitors);
}

void select_pixel_format(Shell& shell, HDC dc) {
  if (!shell.pixel_format_filled) {
    shell.pixel_format.cColorBits = shell.screen_bpp;
    shell.pixel_format.cDepthBits = shell.screen_bpp;
    shell.pixel_format_filled = true;  // every other size, shift and mask is 0 in the record
  }
  int index = ChoosePixelFormat(dc, &shell.pixel_format);
  debug_printf("PixelFormat Selected: %d\nBPP: %d\n", index, GetDeviceCaps(dc, BITSPIXEL));
  SetPixelFormat(dc, index, &shell.pixel_format);
}

std::int64_t read_counter(const CounterClock& counter) {
  if (counter.ticks) return static_cast<std::int64_t>(GetTickCount64());
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

void start_clock(Shell& shell) {
  LARGE_INTEGER frequency;
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  shell.counter.frequency = frequency.QuadPart;
  if (shell.counter.frequency == 0) {
    shell.counter.ticks = true;
    shell.counter.frequency = 1000;
  }
  shell.frames = frame_source_start(fixed_rate_from_environment(), read_counter(shell.counter),
                                    shell.counter.frequency);
}

// The monitors have changed: the window moves over the new ones and the views follow. With one
// monitor left the window covers that monitor.
void lay_out_again(Shell& shell) {
  const std::vector<ScreenRect> monitors = system_monitors();
  const ScreenRect single = monitors.size() == 1
                                ? monitors[0]
                                : ScreenRect{0, 0, shell.screen_width, shell.screen_height};
  const MonitorLayout layout = lay_out_monitors(monitors, single);
  shell.views = layout.views;
  SetWindowPos(shell.window, nullptr, layout.window.left, layout.window.top, layout.window.width,
               layout.window.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  Shell* shell = reinterpret_cast<Shell*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!shell) return DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE: {
      HDC dc = GetDC(hwnd);
      select_pixel_format(*shell, dc);
      shell->gl_context = wglCreateContext(dc);
      wglMakeCurrent(dc, shell->gl_context);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_DESTROY: {
      scene_shutdown(shell->scene);
      HDC dc = GetDC(hwnd);
      wglMakeCurrent(dc, nullptr);
      wglDeleteContext(shell->gl_context);
      ReleaseDC(hwnd, dc);
      PostQuitMessage(0);
      return 0;
    }
    case WM_SIZE:
      // One monitor: the picture follows the client size. Several: each stays on its monitor.
      if (shell->views.size() == 1)
        shell->views[0] = resized_view(shell->views[0], LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:  // a monitor's scale changed: its rectangle may have too
      lay_out_again(*shell);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) {
        DestroyWindow(hwnd);
        ShowCursor(TRUE);
      }
      return 0;
    case WM_TIMER:
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

// Messages first; a frame whenever the queue is empty. Returns the WM_QUIT exit code.
int run_message_loop(Shell& shell) {
  MSG msg = {};
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (msg.message != WM_QUIT) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    if (!frames_left(shell.frames)) {  // the tests' last fixed frame stays shown
      WaitMessage();
      continue;
    }
    const std::uint32_t elapsed_ms = next_frame_reading(shell.frames, read_counter(shell.counter));
    HDC dc = GetDC(shell.window);
    bool go_on = frame_step(shell.clock, shell.scene, elapsed_ms, shell.views.data(),
                            static_cast<int>(shell.views.size()));
    if (go_on) SwapBuffers(dc);
    ReleaseDC(shell.window, dc);
    if (!go_on) DestroyWindow(shell.window);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Shell shell;
  read_screen_settings(shell);
  const MonitorLayout layout =
      lay_out_monitors(system_monitors(), {0, 0, shell.screen_width, shell.screen_height});
  shell.views = layout.views;

  WNDCLASSA window_class = {};
  window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = main_window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassA(&window_class)) return 0;

  shell.window = CreateWindowExA(0, kWindowClass, velmora::kRendererWindowTitle, WS_POPUP, layout.window.left,
                                 layout.window.top, layout.window.width, layout.window.height,
                                 nullptr, nullptr, instance, &shell);
  if (!shell.window) return 0;
  ShowWindow(shell.window, SW_SHOW);
  UpdateWindow(shell.window);

  start_clock(shell);
  // The projection takes the shape the window was shown with; the views of several monitors
  // already have their own.
  if (shell.views.size() == 1) {
    const SceneView shown = shell.views[0];
    shell.views[0] = whole_window_view(shown.width, shown.height);
  }
  if (!scene_init(shell.scene)) return 0;
  SetTimer(shell.window, kTimerId, kTimerPeriodMs, nullptr);
  return run_message_loop(shell);
}
