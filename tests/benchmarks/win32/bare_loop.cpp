// The frame-rate baseline: the renderer's kind of window (borderless, 1024x768 at the origin, the
// same pixel format request) and busy loop, but each frame only clears and swaps. Runs for
// VELMORA_BENCH_SECONDS (default 5) and prints "frames <n> seconds <s> fps <f>" on stdout.
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Turns the window's destruction into WM_QUIT, the message the frame loop in WinMain stops on;
// everything else gets the system's default handling.
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

double bench_seconds() {
  // Text that holds no number reads as 0, and the loop then ends after its first frame.
  const char* text = std::getenv("VELMORA_BENCH_SECONDS");
  return text ? std::atof(text) : 5.0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc = {};
  // CS_OWNDC gives the window one device context for its whole life, so the pixel format and the
  // GL context stay tied to the same dc.
  wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "Bench_Bare_Class";
  if (!RegisterClassA(&wc)) return 1;
  HWND window = CreateWindowExA(0, wc.lpszClassName, "Bench_Bare", WS_POPUP, 0, 0, 1024, 768,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;

  HDC dc = GetDC(window);
  HDC screen = GetDC(nullptr);
  const BYTE bpp = static_cast<BYTE>(GetDeviceCaps(screen, BITSPIXEL));
  ReleaseDC(nullptr, screen);
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = bpp;
  pfd.cDepthBits = bpp;
  // The format has to be set before wglCreateContext, which makes a context for the format the dc
  // has at that moment.
  SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
  HGLRC context = wglCreateContext(dc);
  wglMakeCurrent(dc, context);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  glViewport(0, 0, 1024, 768);

  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const double seconds = bench_seconds();
  long frames = 0;
  double elapsed = 0;
  // Zeroed so that the loop's first test does not read an undefined message.
  MSG msg = {};
  while (msg.message != WM_QUIT) {
    // PeekMessageA does not wait, so an empty queue leads straight to a frame. After a message the
    // loop starts again, which empties the queue before the next frame and lets WM_QUIT end it.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapBuffers(dc);
    ++frames;
    QueryPerformanceCounter(&now);
    elapsed = static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart;
    if (elapsed >= seconds) break;
  }
  std::printf("frames %ld seconds %.3f fps %.1f\n", frames, elapsed, frames / elapsed);
  std::fflush(stdout);
  // Teardown runs backwards: the context is released from the thread before it is deleted, and the
  // dc before its window goes.
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return 0;
}
