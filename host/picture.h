// Decoding of the host's stored pictures (JPEG resources, and animations packed as one resource)
// into plain pixels, so that the window side only has to copy them into a bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // width * height pixels, top row first, B G R A bytes
};

// Decodes JPEG bytes; false (and an empty picture) when they are not a picture we can read.
bool DecodePicture(const std::uint8_t* bytes, std::size_t size, Picture& out);

// The picture made to another size with a linear filter that, when it shrinks, averages every
// pixel it covers (so nothing flickers or goes missing); the same picture at its own size.
Picture ResizePicture(const Picture& in, int width, int height);

// The JPEG files of an animation's frames, byte for byte as they were packed by
// assets/settings_dialog/pack_frames.py; false (and none) when the bytes are not such a pack.
bool UnpackFrames(const std::uint8_t* bytes, std::size_t size,
                  std::vector<std::vector<std::uint8_t>>& frames);

// Decodes every frame of such a pack; false (and none) when one of them cannot be read.
bool DecodePictureFrames(const std::uint8_t* bytes, std::size_t size, std::vector<Picture>& out);
