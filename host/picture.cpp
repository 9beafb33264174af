// Decodes the host's stored JPEG pictures into plain pixels with stb_image (JPEG only, from
// memory; its inflater also serves the packs of picture_frames.cpp), and resizes pictures.
#include "host/picture.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_SUPPORT_ZLIB  // the animation packs (picture_frames.cpp)
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

bool DecodePicture(const std::uint8_t* bytes, std::size_t size, Picture& out) {
  out = Picture{};
  // stb_image takes the length as an int, so a size above 0x7fffffff would not survive the cast
  // below.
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

namespace {

// The weights by which each of `out` pixels in a row of `in` takes its source pixels: a triangle
// one source pixel wide on each side, or one destination pixel wide when it shrinks.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Tap> Taps(int in, int out) {
  const double scale = double(in) / out;
  const double reach = std::max(scale, 1.0);
  std::vector<Tap> taps(out);
  for (int x = 0; x < out; ++x) {
    const double centre = (x + 0.5) * scale;
    const int first = std::max(0, int(std::floor(centre - reach)));
    const int last = std::min(in - 1, int(std::ceil(centre + reach)));
    double total = 0;
    for (int i = first; i <= last; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs((i + 0.5 - centre) / reach));
      taps[x].weights.push_back(float(w));
      total += w;
    }
    for (float& w : taps[x].weights) w = float(w / total);
    taps[x].first = first;
  }
  return taps;
}

}  // namespace

Picture ResizePicture(const Picture& in, int width, int height) {
  if (width == in.width && height == in.height) return in;
  Picture out;
  if (in.width <= 0 || in.height <= 0 || width <= 0 || height <= 0) return out;
  const std::vector<Tap> across = Taps(in.width, width), down = Taps(in.height, height);
  // Across first, into rows of the new width; then down.
  std::vector<float> rows(std::size_t(width) * in.height * 4);
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      const Tap& tap = across[x];
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const std::uint8_t* p = &in.bgra[(std::size_t(y) * in.width + tap.first + k) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += tap.weights[k] * p[c];
      }
      std::copy(sum, sum + 4, &rows[(std::size_t(y) * width + x) * 4]);
    }
  }
  out.width = width;
  out.height = height;
  out.bgra.resize(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const Tap& tap = down[y];
    for (int x = 0; x < width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const float* p = &rows[((tap.first + k) * width + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += tap.weights[k] * p[c];
      }
      for (int c = 0; c < 4; ++c) {
        out.bgra[(std::size_t(y) * width + x) * 4 + c] =
            std::uint8_t(std::clamp(std::lround(sum[c]), 0L, 255L));
      }
    }
  }
  return out;
}
