#include "renderer/web/web_shell.h"

#include "renderer/frame_clock.h"
#include "renderer/scene.h"
#include "renderer/web/gl_entry_points.h"

namespace {

// --- How the scene takes its viewport and clock: the one place that knows the scene's API. ---
bool scene_start(int width, int height) {
  resize_viewport(width, height);
  return scene_init();
}

void scene_resize(int width, int height) { resize_viewport(width, height); }

bool scene_step(std::uint32_t clock_ms) {
  elapsed_ms = clock_ms;
  return frame_step();
}

}  // namespace

bool web_shell_start(WebShell& shell, const WebGl2Calls& calls, int width, int height,
                     std::string& log) {
  if (!webgl_renderer_init(shell.renderer, calls, log)) return false;
  gl_layer_make_current(&shell.gl);
  shell.running = scene_start(width, height);
  gl_layer::take_frame(shell.gl);  // set-up draws nothing
  return shell.running;
}

void web_shell_resize(WebShell& shell, int width, int height) {
  gl_layer_make_current(&shell.gl);
  scene_resize(width, height);
}

bool web_shell_frame(WebShell& shell, std::uint32_t clock_ms, bool present) {
  if (!shell.running) return false;
  gl_layer_make_current(&shell.gl);
  shell.running = scene_step(clock_ms);
  const gl_layer::Frame frame = gl_layer::take_frame(shell.gl);
  if (shell.running && present) webgl_draw_frame(shell.renderer, shell.gl, frame);
  return shell.running;
}
