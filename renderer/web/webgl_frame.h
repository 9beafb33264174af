// Draws the layer's frames with WebGL2: a shader pair that does what OpenGL 1.x does with fixed
// functions for the scene (lighting per vertex with light-model ambient, colour material, diffuse,
// specular for an infinite viewer, spot cut-off and exponent, attenuation; smooth points lit where
// the rasteriser of the GL path lights them), and for each display list a vertex array of its own
// whose strips are joined by primitive restart, so that a list is one draw per kind of primitive.
// The browser's calls cost more than the drawing they ask for: state is set only when it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/web/gl_layer.h"
#include "renderer/web/webgl_calls.h"

struct WebGlRenderer {
  WebGl2Calls gl{};
  GLuint program = 0;
  struct Batch {
    GLenum mode;
    GLsizei count;      // indices
    std::size_t first;  // the first index
  };
  struct Mesh {
    GLuint vertex_array = 0, vertices = 0, indices = 0;
    std::uint32_t version = 0;  // of the list it holds; 0 for none yet
    std::vector<Batch> batches;
  };
  std::vector<Mesh> meshes;  // by list name - 1
  struct Uniforms {
    GLint modelview, projection, normal_matrix, draw, viewport, lighting;
  } u{};
};

// Compiles and links the shaders; false with the compiler's words in `log` when that fails.
bool webgl_renderer_init(WebGlRenderer& renderer, const WebGl2Calls& calls, std::string& log);

// Draws `frame` into the current framebuffer, with the display lists of `state`.
void webgl_draw_frame(WebGlRenderer& renderer, const gl_layer::State& state,
                      const gl_layer::Frame& frame);
