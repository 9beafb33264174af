// The one EGL display, config and desktop OpenGL context of velmora-wayland, and the window
// surfaces it draws each output's picture on. One context serves every surface in turn, so the
// scene's display lists and matrices are the same on every output.
#pragma once

#include <EGL/egl.h>

#include <string>

struct wl_display;
struct wl_egl_window;

struct EglContext {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
};

// Opens EGL on the Wayland connection and makes a desktop OpenGL context (any version: the scene
// draws with OpenGL 1.1), current with no surface. On failure `problem` says why in one line.
bool egl_open(wl_display* connection, EglContext& egl, std::string& problem);

// Releases the context and the display.
void egl_close(EglContext& egl);

// A window surface on `window`; EGL_NO_SURFACE when EGL cannot make one.
EGLSurface egl_window_surface(const EglContext& egl, wl_egl_window* window);

// Makes `surface` current. The first time for a surface, its swaps are also made not to wait for
// the compositor: the shell paces itself with frame callbacks, and a swap that waited would hang
// for as long as the surface is hidden.
bool egl_make_current(const EglContext& egl, EGLSurface surface, bool first_time);
