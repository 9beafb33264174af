// The banner's packs: unpacked, each frame is its JPEG file again, byte for byte (and so decodes to
// the same pixels); a pack that is cut short or is not a pack gives no frame at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode and stream-buffer iterators keep each byte, line ends and blanks included. A file
// that cannot be opened fails the test without stopping it and gives an empty result.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number is padded to two digits and the suffix follows it: 1 with "_125" gives
// banner_01_125.jpg.
std::string FrameFile(int n, const std::string& suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "banner_%02d%s.jpg", n, suffix.c_str());
  return std::string(VELMORA_BANNER_ART_DIR) + "/" + name;
}

// The parameter is the suffix shared by a pack and its JPEG files; the empty one names the files
// without a suffix.
class EveryScale : public testing::TestWithParam<const char*> {};

TEST_P(EveryScale, UnpacksToItsJpegFilesByteForByte) {
  const std::string suffix = GetParam();
  const Bytes pack = ReadFile(std::string(VELMORA_BANNER_PACK_DIR) + "/banner" + suffix + ".pack");
  std::vector<Bytes> frames;
  ASSERT_TRUE(UnpackFrames(pack.data(), pack.size(), frames));
  // Fatal on purpose: the loop below indexes frames up to 23, which a shorter list would not have.
  ASSERT_EQ(frames.size(), 24u);
  std::size_t jpeg_bytes = 0;
  for (int n = 1; n <= 24; ++n) {
    const Bytes original = ReadFile(FrameFile(n, suffix));
    jpeg_bytes += original.size();
    // Compared inside EXPECT_TRUE so that a failure reports the two sizes rather than the bytes.
    EXPECT_TRUE(frames[n - 1] == original) << "frame " << n << suffix << ": " << frames[n - 1].size()
                                           << " bytes against " << original.size();
  }
  // Two thirds in whole numbers: for 900 bytes of JPEG, a pack of 599 passes (1797 < 1800) and one
  // of 600 fails.
  EXPECT_LT(pack.size() * 3, jpeg_bytes * 2) << "the pack is not two thirds of its JPEG files";

  std::vector<Picture> pictures;
  ASSERT_TRUE(DecodePictureFrames(pack.data(), pack.size(), pictures));
  Picture first;
  ASSERT_TRUE(DecodePicture(frames[0].data(), frames[0].size(), first));
  ASSERT_EQ(pictures.size(), 24u);
  // Ties the two entry points together: decoding straight from the pack must give the pixels that
  // unpacking and then decoding gives. Only the first frame is compared.
  EXPECT_EQ(pictures[0].bgra, first.bgra);
}

INSTANTIATE_TEST_SUITE_P(Banner, EveryScale, testing::Values("", "_125", "_150", "_200"));

TEST(PictureFrames, WhatIsNotAWholePackGivesNoFrame) {
  const Bytes pack = ReadFile(std::string(VELMORA_BANNER_PACK_DIR) + "/banner.pack");
  const Bytes jpeg = ReadFile(FrameFile(1, ""));
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"nothing", {}},
      {"half a pack", Bytes(pack.begin(), pack.begin() + pack.size() / 2)},
      {"a pack short of its last bytes", Bytes(pack.begin(), pack.end() - 8)},
      {"a JPEG file", jpeg},
  };
  for (const auto& c : cases) {
    // Both lists start with one element, so the empty checks prove that a failed call clears old
    // content instead of leaving it. The first case also passes size 0, for which data() may be
    // null.
    std::vector<Bytes> frames = {Bytes{1}};
    EXPECT_FALSE(UnpackFrames(c.bytes.data(), c.bytes.size(), frames)) << c.what;
    EXPECT_TRUE(frames.empty()) << c.what;
    std::vector<Picture> pictures(1);
    EXPECT_FALSE(DecodePictureFrames(c.bytes.data(), c.bytes.size(), pictures)) << c.what;
    EXPECT_TRUE(pictures.empty()) << c.what;
  }
}

}  // namespace
