// The renderer's Windows shell: one borderless window with an OpenGL context, and a busy loop that
// handles messages first and draws a frame whenever the queue is empty. Escape ends it.
#include <windows.h>

#include <GL/gl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "common/profile_file.h"
#include "common/settings_names.h"
#include "renderer/frame_clock.h"
#include "renderer/scene.h"

namespace {

constexpr char kWindowClass[] = "OGLC_Class";
constexpr char kWindowTitle[] = "Orvane_VC";
constexpr UINT_PTR kTimerId = 123;
constexpr UINT kTimerPeriodMs = 500;
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

std::int32_t screen_width = 0;
std::int32_t screen_height = 0;
std::uint8_t screen_bpp = 0;
HGLRC gl_context = nullptr;
HWND main_window = nullptr;
std::int64_t perf_frequency = 0;
std::int64_t perf_start = 0;
bool tick_clock = false;  // the counter reported a frequency of 0: count the system's milliseconds
FrameClock clock;
SceneState scene;
SceneView view;

PIXELFORMATDESCRIPTOR pixel_format = {
    40, 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA,
    0,                    // cColorBits: the desktop's depth, on first use
    0, 0, 0, 0, 0, 0,     // red, green, blue sizes and shifts
    0, 0,                 // alpha
    0, 0, 0, 0, 0,        // accumulation
    0,                    // cDepthBits: the desktop's depth, on first use
    0, 0,                 // stencil, auxiliary buffers
    PFD_MAIN_PLANE, 0, 0, 0, 0};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor record is 40 bytes");
bool pixel_format_filled = false;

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

void read_screen_settings() {
  screen_width = profile_read_int(velmora::kSettingsFile, velmora::kSettingsSection,
                                  velmora::kKeyWidth, kDefaultWidth);
  if (screen_width == 0) screen_width = kDefaultWidth;
  screen_height = profile_read_int(velmora::kSettingsFile, velmora::kSettingsSection,
                                   velmora::kKeyHeight, kDefaultHeight);
  if (screen_height == 0) screen_height = kDefaultHeight;
  HDC screen = GetDC(nullptr);
  screen_bpp = static_cast<std::uint8_t>(GetDeviceCaps(screen, BITSPIXEL));
  ReleaseDC(nullptr, screen);
  ShowCursor(FALSE);
}

void select_pixel_format(HDC dc) {
  if (!pixel_format_filled) {
    pixel_format.cColorBits = screen_bpp;
    pixel_format.cDepthBits = screen_bpp;
    pixel_format_filled = true;  // every other size, shift and mask is 0 in the record
  }
  int index = ChoosePixelFormat(dc, &pixel_format);
  debug_printf("PixelFormat Selected: %d\nBPP: %d\n", index, GetDeviceCaps(dc, BITSPIXEL));
  SetPixelFormat(dc, index, &pixel_format);
}

std::int64_t read_counter() {
  if (tick_clock) return static_cast<std::int64_t>(GetTickCount64());
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

void start_clock() {
  LARGE_INTEGER frequency;
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  perf_frequency = frequency.QuadPart;
  if (perf_frequency == 0) {
    tick_clock = true;
    perf_frequency = 1000;
  }
  perf_start = read_counter();
}

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      HDC dc = GetDC(hwnd);
      select_pixel_format(dc);
      gl_context = wglCreateContext(dc);
      wglMakeCurrent(dc, gl_context);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_DESTROY: {
      scene_shutdown(scene);
      HDC dc = GetDC(hwnd);
      wglMakeCurrent(dc, nullptr);
      wglDeleteContext(gl_context);
      ReleaseDC(hwnd, dc);
      PostQuitMessage(0);
      return 0;
    }
    case WM_SIZE:
      view = resized_view(view, LOWORD(lparam), HIWORD(lparam));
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
int run_message_loop() {
  MSG msg = {};
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (msg.message != WM_QUIT) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    const std::uint32_t elapsed_ms = elapsed_ms_since(read_counter(), perf_start, perf_frequency);
    HDC dc = GetDC(main_window);
    bool go_on = frame_step(clock, scene, elapsed_ms, &view, 1);
    if (go_on) SwapBuffers(dc);
    ReleaseDC(main_window, dc);
    if (!go_on) DestroyWindow(main_window);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  read_screen_settings();
  view = whole_window_view(screen_width, screen_height);

  WNDCLASSA window_class = {};
  window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = main_window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassA(&window_class)) return 0;

  main_window = CreateWindowExA(0, kWindowClass, kWindowTitle, WS_POPUP, 0, 0, screen_width,
                                screen_height, nullptr, nullptr, instance, nullptr);
  if (!main_window) return 0;
  ShowWindow(main_window, SW_SHOW);
  UpdateWindow(main_window);

  start_clock();
  view = whole_window_view(view.width, view.height);  // the projection of the shown size
  if (!scene_init(scene)) return 0;
  SetTimer(main_window, kTimerId, kTimerPeriodMs, nullptr);
  return run_message_loop();
}
