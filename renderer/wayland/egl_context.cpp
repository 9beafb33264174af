// EGL on a Wayland connection: the platform display, a config of 8-bit colour without alpha (the
// compositor takes the picture as opaque) and a depth buffer, a desktop OpenGL context.
#include "renderer/wayland/egl_context.h"

#include <EGL/eglext.h>

#include <cstring>
#include <vector>

namespace {

bool has_extension(const char* list, const char* name) {
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

EGLDisplay wayland_egl_display(wl_display* connection) {
  const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (has_extension(client_extensions, "EGL_KHR_platform_wayland") ||
      has_extension(client_extensions, "EGL_EXT_platform_wayland")) {
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display)
      return get_platform_display(EGL_PLATFORM_WAYLAND_KHR, connection, nullptr);
  }
  return eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(connection));
}

// A config for a window drawn with desktop OpenGL, of exactly 8 bits a colour, as the pictures
// the scene is checked against are: EGL also lists deeper colours and multisampling, which shade
// differently. Without alpha where there is one (the compositor then takes the picture as
// opaque), with a 24-bit depth buffer where there is one, and no multisampling.
EGLConfig choose_config(EGLDisplay display) {
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                           EGL_DEPTH_SIZE, 16, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count == 0) return nullptr;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglChooseConfig(display, wanted, configs.data(), count, &count);
  EGLConfig best = nullptr;
  int best_score = -1;
  for (EGLint i = 0; i < count; ++i) {
    EGLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, samples = 0;
    eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
    eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &green);
    eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &blue);
    eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
    eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(display, configs[i], EGL_SAMPLES, &samples);
    if (red != 8 || green != 8 || blue != 8) continue;
    const int score = (samples == 0 ? 4 : 0) + (alpha == 0 ? 2 : 0) + (depth == 24 ? 1 : 0);
    if (score > best_score) {
      best = configs[i];
      best_score = score;
    }
  }
  return best;
}

}  // namespace

bool egl_open(wl_display* connection, EglContext& egl, std::string& problem) {
  egl.display = wayland_egl_display(connection);
  EGLint major = 0, minor = 0;
  if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, &major, &minor)) {
    problem = "cannot open EGL on the compositor's connection";
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    problem = "the EGL library offers no desktop OpenGL";
    return false;
  }
  egl.config = choose_config(egl.display);
  if (!egl.config) {
    problem = "no EGL config for an OpenGL window with a depth buffer";
    return false;
  }
  egl.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, nullptr);
  if (egl.context == EGL_NO_CONTEXT) {
    problem = "cannot create an OpenGL context";
    return false;
  }
  // Current before any output has a surface: the scene is set up once, whatever outputs come.
  if (!has_extension(eglQueryString(egl.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context") ||
      !eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context)) {
    problem = "the OpenGL context cannot be made current without a surface";
    return false;
  }
  return true;
}

void egl_close(EglContext& egl) {
  if (egl.display == EGL_NO_DISPLAY) return;
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (egl.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.context);
  eglTerminate(egl.display);
  egl = EglContext();
}

EGLSurface egl_window_surface(const EglContext& egl, wl_egl_window* window) {
  return eglCreateWindowSurface(egl.display, egl.config,
                                reinterpret_cast<EGLNativeWindowType>(window), nullptr);
}

bool egl_make_current(const EglContext& egl, EGLSurface surface, bool first_time) {
  if (!eglMakeCurrent(egl.display, surface, surface, egl.context)) return false;
  if (first_time) eglSwapInterval(egl.display, 0);
  return true;
}
