// The browser shell's frame steps apart from the browser: start at a size, resize, step and draw a
// frame, draw it again, and make the drawing again on a new context.
#include "renderer/web/web_shell.h"

#include <utility>

#include "renderer/web/gl_entry_points.h"

bool web_shell_begin(WebShell& shell, const WebGl2Calls& calls, int width, int height) {
  webgl_renderer_build(shell.renderer, calls);
  gl_layer_make_current(&shell.gl);
  shell.view = whole_window_view(width, height);
  shell.running = scene_init(shell.scene);
  gl_layer::take_frame(shell.gl);  // set-up draws nothing
  return shell.running;
}

bool web_shell_built(WebShell& shell, std::string& log) {
  return webgl_renderer_check(shell.renderer, log);
}

bool web_shell_start(WebShell& shell, const WebGl2Calls& calls, int width, int height,
                     std::string& log) {
  log.clear();
  return web_shell_begin(shell, calls, width, height) && web_shell_built(shell, log);
}

void web_shell_resize(WebShell& shell, int width, int height) {
  shell.view = whole_window_view(width, height);
}

bool web_shell_redraw(WebShell& shell) {
  if (!shell.running) return false;
  gl_layer_make_current(&shell.gl);
  scene_draw(shell.scene, shell.view, true);
  shell.shown = gl_layer::take_frame(shell.gl);  // what a restored context draws again
  webgl_draw_frame(shell.renderer, shell.gl, shell.shown);
  return true;
}

bool web_shell_frame(WebShell& shell, std::uint32_t clock_ms, bool present) {
  if (!shell.running) return false;
  gl_layer_make_current(&shell.gl);
  shell.running = frame_step(shell.clock, shell.scene, clock_ms, &shell.view, 1);
  // Taken even when it is not drawn, so that skipped frames' commands do not pile up ahead of the
  // next one presented.
  gl_layer::Frame frame = gl_layer::take_frame(shell.gl);
  if (shell.running && present) {
    webgl_draw_frame(shell.renderer, shell.gl, frame);
    shell.shown = std::move(frame);
  }
  return shell.running;
}

bool web_shell_restore(WebShell& shell, const WebGl2Calls& calls, std::string& log) {
  // Starts an empty renderer, so the draw below uploads again each list it meets.
  if (!webgl_renderer_init(shell.renderer, calls, log)) return false;
  webgl_draw_frame(shell.renderer, shell.gl, shell.shown);
  return true;
}
