// Draws the layer's frames with WebGL2: shaders that do what OpenGL 1.x does with fixed functions
// for the scene (lighting per vertex with light-model ambient, colour material, diffuse, specular
// for an infinite viewer, spot cut-off and exponent, attenuation; smooth points lit where the
// rasteriser of the GL path lights them, in a program of their own so that the surfaces' shader
// keeps every fragment), and for each display list a vertex array of its own, uploaded once, with
// 16-bit indices and its strips as independent triangles, so that a list is one draw per kind of
// primitive. Calls of a list that differ only in their model-view matrix, one after another (the
// five spheres), are one instanced draw; a list's missing colour or normal is a uniform. The
// browser's calls cost more than the drawing they ask for: state is set only when it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/web/gl_layer.h"
#include "renderer/web/webgl_calls.h"

struct WebGlRenderer {
  WebGl2Calls gl{};
  struct Program {
    GLuint program = 0;
    GLuint shaders[2] = {0, 0};  // until the program's link is checked
    struct Uniforms {  // -1 for one the program does not have
      GLint modelview, projection, normal_matrix, draw, viewport, lighting, colour, normal,
          current;
    } u{};
  };
  enum { kSurfaces, kSmoothPoints, kPrograms };
  Program programs[kPrograms];
  struct Batch {
    GLenum mode;
    GLsizei count;       // indices
    std::size_t offset;  // of the first index, in bytes
  };
  struct Mesh {
    GLuint vertex_array = 0, vertices = 0, indices = 0;
    GLenum index_type = GL_UNSIGNED_SHORT;
    std::uint32_t version = 0;  // of the list it holds; 0 for none yet
    std::vector<Batch> batches;
  };
  std::vector<Mesh> meshes;  // by list name - 1
};

// Compiles and links the shaders; false with the compiler's words in `log` when that fails.
bool webgl_renderer_init(WebGlRenderer& renderer, const WebGl2Calls& calls, std::string& log);

// webgl_renderer_init in two halves: the programs built without asking how that went, so that a
// frame can be drawn before the first question waits for the browser's graphics; then the check,
// false with the compiler's words in `log` when the build failed.
void webgl_renderer_build(WebGlRenderer& renderer, const WebGl2Calls& calls);
bool webgl_renderer_check(WebGlRenderer& renderer, std::string& log);

// Draws `frame` into the current framebuffer, with the display lists of `state`.
void webgl_draw_frame(WebGlRenderer& renderer, const gl_layer::State& state,
                      const gl_layer::Frame& frame);
