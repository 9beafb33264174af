// The GL library's draw-size limits and the refusal of a window beyond them.
#include "renderer/shell/gl_limits.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8  // OpenGL 3.0; asked of any library, answered by most
#endif

std::string draw_size_problem(int width, int height, const DrawLimits& limits) {
  const long long pixels = static_cast<long long>(width) * height;
  if (width <= limits.width && height <= limits.height && pixels <= limits.pixels) return {};
  const bool pixels_bound = limits.pixels < static_cast<long long>(limits.width) * limits.height;
  return "a window of " + std::to_string(width) + "x" + std::to_string(height) +
         " is more than OpenGL draws here: at most " + std::to_string(limits.width) + "x" +
         std::to_string(limits.height) +
         (pixels_bound ? " and " + std::to_string(limits.pixels) + " pixels in all" : "");
}

DrawLimits gl_draw_limits() {
  GLint viewport[2] = {0, 0};
  GLint renderbuffer = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetError();  // the second query is an error where renderbuffers are unknown
  DrawLimits limits;
  limits.width = renderbuffer > 0 ? std::min(viewport[0], renderbuffer) : viewport[0];
  limits.height = renderbuffer > 0 ? std::min(viewport[1], renderbuffer) : viewport[1];
  return limits;
}

bool fits_gl(int width, int height, const DrawLimits& limits, const char* program) {
  const std::string problem = draw_size_problem(width, height, limits);
  if (problem.empty()) return true;
  std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
  return false;
}
