// The largest window an OpenGL library draws whole, and the one-line refusal of a larger one.
// A window beyond the limits makes some libraries crash in the first frame rather than fail.
#pragma once

#include <string>

// The largest window the GL library draws whole: its viewport and renderbuffer limits, and a
// bound on the pixels of one buffer (a 32767x32767 buffer of 4 bytes a pixel is past 4 GiB, where
// the library's own size arithmetic overflows).
constexpr long long kLargestDrawnPixels = 16384LL * 16384;
struct DrawLimits {
  int width = 0, height = 0;
  long long pixels = kLargestDrawnPixels;
};

// Empty when a window of width x height is within `limits`; otherwise the one-line reason.
std::string draw_size_problem(int width, int height, const DrawLimits& limits);

// The limits of the context now current. A library that knows no renderbuffers leaves that limit
// unread, and the viewport's stands alone.
DrawLimits gl_draw_limits();

// False, having said why in one line on standard error after "`program`: ", when a window of
// width x height is beyond `limits`.
bool fits_gl(int width, int height, const DrawLimits& limits, const char* program);
