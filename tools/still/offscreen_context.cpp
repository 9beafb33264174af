// The off-screen OpenGL context of the still tool and the image tests: Mesa's OSMesa, drawing
// into a buffer of our own.
#include "tools/still/offscreen.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

struct osmesa_context {
  OSMesaContext handle;
};

OffscreenContext::OffscreenContext(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
      context_(nullptr) {
  OSMesaContext handle = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  if (!handle) return;
  // Mesa keeps this pointer, so pixels_ must not reallocate while the context is current.
  if (!OSMesaMakeCurrent(handle, pixels_.data(), GL_UNSIGNED_BYTE, width, height)) {
    OSMesaDestroyContext(handle);
    return;
  }
  context_ = new osmesa_context{handle};
}

OffscreenContext::~OffscreenContext() {
  if (!context_) return;
  // Another context may be current by now; that one stays bound.
  if (OSMesaGetCurrentContext() == context_->handle)
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  OSMesaDestroyContext(context_->handle);
  delete context_;
}
