// The browser shell: what the page's script calls. It makes the WebGL2 context on the page's
// canvas "#velmora-scene", keeps the renderer's millisecond clock from the page's monotonic clock
// and steps the scene once a frame (or up to a fixed frame, like the still tool). The page owns
// the loop, the canvas size and everything else a browser does.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "renderer/frame_clock.h"
#include "renderer/shell/frame_driver.h"
#include "renderer/web/web_shell.h"

namespace {

struct WebPage {
  WebShell shell;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  LiveClock clock;  // the scene's clock, on the page's monotonic clock in microseconds
};

// The page's monotonic clock in whole microseconds.
std::int64_t page_clock_us() {
  return static_cast<std::int64_t>(std::floor(emscripten_get_now() * 1000));
}

WebGl2Calls emscripten_calls() {
  WebGl2Calls c{};
  c.Enable = emscripten_glEnable;
  c.Disable = emscripten_glDisable;
  c.BlendFunc = emscripten_glBlendFunc;
  c.DepthFunc = emscripten_glDepthFunc;
  c.Viewport = emscripten_glViewport;
  c.Scissor = emscripten_glScissor;
  c.ClearColor = emscripten_glClearColor;
  c.ClearDepthf = emscripten_glClearDepthf;
  c.Clear = emscripten_glClear;
  c.CreateShader = emscripten_glCreateShader;
  c.ShaderSource = emscripten_glShaderSource;
  c.CompileShader = emscripten_glCompileShader;
  c.GetShaderiv = emscripten_glGetShaderiv;
  c.GetShaderInfoLog = emscripten_glGetShaderInfoLog;
  c.DeleteShader = emscripten_glDeleteShader;
  c.CreateProgram = emscripten_glCreateProgram;
  c.AttachShader = emscripten_glAttachShader;
  c.BindAttribLocation = emscripten_glBindAttribLocation;
  c.LinkProgram = emscripten_glLinkProgram;
  c.GetProgramiv = emscripten_glGetProgramiv;
  c.GetProgramInfoLog = emscripten_glGetProgramInfoLog;
  c.UseProgram = emscripten_glUseProgram;
  c.GetUniformLocation = emscripten_glGetUniformLocation;
  c.Uniform1i = emscripten_glUniform1i;
  c.Uniform1iv = emscripten_glUniform1iv;
  c.Uniform1f = emscripten_glUniform1f;
  c.Uniform1fv = emscripten_glUniform1fv;
  c.Uniform2fv = emscripten_glUniform2fv;
  c.Uniform3fv = emscripten_glUniform3fv;
  c.Uniform4fv = emscripten_glUniform4fv;
  c.UniformMatrix3fv = emscripten_glUniformMatrix3fv;
  c.UniformMatrix4fv = emscripten_glUniformMatrix4fv;
  c.GenBuffers = emscripten_glGenBuffers;
  c.BindBuffer = emscripten_glBindBuffer;
  c.BufferData = emscripten_glBufferData;
  c.GenVertexArrays = emscripten_glGenVertexArrays;
  c.BindVertexArray = emscripten_glBindVertexArray;
  c.VertexAttribPointer = emscripten_glVertexAttribPointer;
  c.EnableVertexAttribArray = emscripten_glEnableVertexAttribArray;
  c.DisableVertexAttribArray = emscripten_glDisableVertexAttribArray;
  c.DrawElementsInstanced = emscripten_glDrawElementsInstanced;
  return c;
}

}  // namespace

extern "C" {

// Sets the scene up on a width x height drawing buffer. `keep_picture` keeps the last frame in the
// drawing buffer (for a still that is read back). Returns the page's handle, or 0 when this browser
// gives no WebGL2 context; velmora_built says, after the first frame, whether the shaders built.
EMSCRIPTEN_KEEPALIVE WebPage* velmora_start(int width, int height, int keep_picture) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = false;
  attributes.depth = true;
  attributes.stencil = false;
  attributes.antialias = false;  // the GL path draws without multisampling
  attributes.preserveDrawingBuffer = keep_picture != 0;
  // The scene draws with WebGL2's own calls only; turning on each extension the browser offers
  // costs the page's thread a round trip to the GPU process apiece.
  attributes.enableExtensionsByDefault = false;
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // In a worker no selector finds the canvas: the page's script hands it to the module.
  EM_ASM({
    if (Module["velmoraCanvas"]) specialHTMLTargets["#velmora-scene"] = Module["velmoraCanvas"];
  });
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context("#velmora-scene", &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
    return nullptr;
  auto* page = new WebPage;
  page->context = context;
  if (!web_shell_begin(page->shell, emscripten_calls(), width, height)) {
    emscripten_webgl_destroy_context(context);
    delete page;
    return nullptr;
  }
  page->clock = live_clock_start(page_clock_us(), 1000000);
  return page;
}

// Whether the shaders built: asked after the first frame, whose drawing need not wait for the
// answer. 0 when they did not (the page then shows its still in the scene's place).
EMSCRIPTEN_KEEPALIVE int velmora_built(WebPage* page) {
  std::string log;
  if (web_shell_built(page->shell, log)) return 1;
  std::fprintf(stderr, "velmora: the scene's shaders do not build: %s\n", log.c_str());
  return 0;
}

EMSCRIPTEN_KEEPALIVE void velmora_resize(WebPage* page, int width, int height) {
  web_shell_resize(page->shell, width, height);
}

// The frame last stepped, drawn again into the current size. Returns 0 once the scene has finished.
EMSCRIPTEN_KEEPALIVE int velmora_redraw(WebPage* page) {
  return web_shell_redraw(page->shell) ? 1 : 0;
}

// Holds the scene's clock (`hold` not 0) or lets it run on (0): the time it was held never reaches
// the scene, so that the motion goes on from where it stood when nobody was watching.
EMSCRIPTEN_KEEPALIVE void velmora_hold_clock(WebPage* page, int hold) {
  live_clock_hold(page->clock, hold != 0, page_clock_us());
}

// The context was given back after a loss (the page prevented the loss's default): the drawing
// is made again on it and the last frame drawn. Returns 0 when that cannot be done.
EMSCRIPTEN_KEEPALIVE int velmora_restore(WebPage* page) {
  if (emscripten_webgl_make_context_current(page->context) != EMSCRIPTEN_RESULT_SUCCESS) return 0;
  std::string log;
  if (!web_shell_restore(page->shell, emscripten_calls(), log)) {
    std::fprintf(stderr, "velmora: the scene's shaders do not build again: %s\n", log.c_str());
    return 0;
  }
  return 1;
}

// One frame at the clock's reading now. Returns 0 once the scene has finished.
EMSCRIPTEN_KEEPALIVE int velmora_frame(WebPage* page) {
  return web_shell_frame(page->shell, live_clock_read(page->clock, page_clock_us()), true) ? 1 : 0;
}

// Frames `first` to `last` at a fixed frame rate, frame n at the clock reading n / fps seconds;
// frame `last` is drawn when `draw_last`. A long run is stepped in slices, each slice going on from
// the one before. The live clock goes on from frame `last`'s reading.
EMSCRIPTEN_KEEPALIVE int velmora_fixed_frames(WebPage* page, int first, int last, double fps,
                                              int draw_last) {
  const bool stepped = step_fixed_frames(first, last, fps, [&](std::uint32_t reading_ms, int n) {
    return web_shell_frame(page->shell, reading_ms, draw_last && n == last);
  });
  if (!stepped) return 0;
  live_clock_set(page->clock, fixed_rate_ms(last, fps), page_clock_us());
  return 1;
}

}  // extern "C"
