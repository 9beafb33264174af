// Decodes the host's stored JPEG pictures into plain pixels with stb_image (JPEG only, from
// memory).
#include "host/picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_SUPPORT_ZLIB  // the animation packs (picture_frames.cpp)
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

bool DecodePicture(const std::uint8_t* bytes, std::size_t size, Picture& out) {
  out = Picture{};
  if (bytes == nullptr || size == 0 || size > 0x7fffffff) return false;
  int w = 0, h = 0, channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (rgba == nullptr) return false;
  out.width = w;
  out.height = h;
  out.bgra.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < out.bgra.size(); i += 4) {
    out.bgra[i + 0] = rgba[i + 2];
    out.bgra[i + 1] = rgba[i + 1];
    out.bgra[i + 2] = rgba[i + 0];
    out.bgra[i + 3] = rgba[i + 3];
  }
  stbi_image_free(rgba);
  return true;
}
