// The browser shell's frame loop, apart from the browser: the scene started at a size, one frame
// stepped at a clock reading and, when it is to be seen, drawn with WebGL2. The web page drives it
// through web_main.cpp; the native test drives it on a desktop OpenGL context.
#pragma once

#include <cstdint>
#include <string>

#include "renderer/frame_clock.h"
#include "renderer/scene.h"
#include "renderer/web/gl_layer.h"
#include "renderer/web/webgl_frame.h"

struct WebShell {
  gl_layer::State gl = gl_layer::make_state();
  WebGlRenderer renderer;
  SceneState scene;
  FrameClock clock;
  SceneView view;
  bool running = false;
  gl_layer::Frame shown;  // the last frame drawn (or drawn again), to draw again on a new context
};

// Sets the scene up for a width x height drawing buffer and prepares the WebGL2 drawing; false,
// with the reason in `log`, when the shaders do not build.
bool web_shell_start(WebShell& shell, const WebGl2Calls& calls, int width, int height,
                     std::string& log);

// web_shell_start in two halves, for a page whose thread must not wait for the browser's graphics
// before its first frame: the set-up with the shaders' build asked for (false when the scene does
// not start), and, after the first frame, whether they built (false with the reason in `log`).
bool web_shell_begin(WebShell& shell, const WebGl2Calls& calls, int width, int height);
bool web_shell_built(WebShell& shell, std::string& log);

// The drawing buffer is now width x height: the viewport and the projection take its shape (a
// page's canvas changes shape with the window, full screen, a turned phone or a zoom).
void web_shell_resize(WebShell& shell, int width, int height);

// Draws the step the scene stands at once more, into the current view: a picture that is not
// moving, after its drawing buffer has been resized (and so cleared); it is then the frame a
// restored context draws. False once it has finished.
bool web_shell_redraw(WebShell& shell);

// One frame at the clock reading `clock_ms`; drawn only when `present` (the frames before a
// fixed frame are stepped but not drawn). False once the scene has finished.
bool web_shell_frame(WebShell& shell, std::uint32_t clock_ms, bool present);

// After the WebGL2 context was lost and given back: everything the drawing kept in GL (programs,
// the display lists' vertex arrays and buffers) is made again on the context now current, from
// the layer's own copy of the lists, and the last frame is drawn again. The scene is not set up
// anew: its state and clock go on as they were. False, with the reason in `log`, when the
// shaders do not build.
bool web_shell_restore(WebShell& shell, const WebGl2Calls& calls, std::string& log);
