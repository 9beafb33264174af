// The frames of an animation stored as one pack (assets/settings_dialog/pack_frames.py): each
// frame's JPEG headers as they are and its blocks' coefficients as the difference from the frame
// before, zlib-compressed. Unpacking codes the coefficients again with the frame's own Huffman
// tables, which gives back the JPEG file byte for byte, and so the very pixels it decodes to.
#include <algorithm>
#include <array>
#include <cstring>

#include "host/picture.h"

#include <stb/stb_image.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Block = std::array<int, 64>;

// Reads the pack's numbers in order; any read past the end makes it fail for good.
struct Reader {
  // The unread bytes run from at up to end; at never passes end, so end - at is never negative.
  const std::uint8_t* at;
  const std::uint8_t* end;
  bool ok = true;

  // Little-endian. The top byte is widened before its shift, since a byte of 0x80 or more shifted
  // by 24 would not fit a signed int.
  std::uint32_t U32() {
    if (end - at < 4) return Fail();
    const std::uint32_t v = at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t(at[3]) << 24;
    at += 4;
    return v;
  }
  // Seven bits a byte, low bits first. The bytes 80 7F give 127 << 7 = 16256; bit 0x40 of the last
  // byte marks a negative number, so 1 << 14 comes off and -128 remains.
  int Signed() {  // signed LEB128, within the range of a JPEG coefficient's difference
    std::int64_t v = 0;
    int shift = 0;
    std::uint8_t byte = 0;
    do {
      // Shifts of 0, 7, 14 and 21 pass, so a number has at most four bytes and its 28 bits fit an
      // int.
      if (at == end || shift > 21) return static_cast<int>(Fail());
      byte = *at++;
      v |= std::int64_t(byte & 0x7F) << shift;
      shift += 7;
    } while (byte & 0x80);
    if (byte & 0x40) v -= std::int64_t(1) << shift;
    return static_cast<int>(v);
  }
  // Returns a pointer into the pack, not a copy: it is good only while the unpacked buffer lives.
  // Comparing n with what is left avoids forming a pointer past the end.
  const std::uint8_t* Take(std::uint32_t n) {
    if (std::uint32_t(end - at) < n) return Fail(), nullptr;
    const std::uint8_t* taken = at;
    at += n;
    return taken;
  }
  // Moving at to the end makes later number reads fail as well. The 0 is only a filler, so callers
  // have to look at ok.
  std::uint32_t Fail() {
    ok = false;
    at = end;
    return 0;
  }
};

// The code sits in the low length bits and is sent highest bit first.
struct HuffmanCode {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;  // 0: the table has no code for this symbol
};
using HuffmanTable = std::array<HuffmanCode, 256>;

// h and v are the sampling factors: each MCU holds h * v blocks of this component.
struct Component {
  int id = 0, h = 1, v = 1, dc_table = 0, ac_table = 0;
};

// What coding a frame's blocks again needs from its headers.
struct Layout {
  HuffmanTable tables[2][4];  // [0 DC, 1 AC][table number]
  std::vector<Component> components;
  int width = 0, height = 0;
  bool ok = false;

  // Blocks in the whole scan, with partly covered MCUs counted in full. For 17 x 16 pixels and
  // factors 2x2, 1x1, 1x1: across is 32 / 16 = 2, down is 31 / 16 = 1, with 6 blocks per MCU, so
  // 12.
  std::size_t BlockCount() const {
    int h_max = 1, v_max = 1;
    std::size_t per_mcu = 0;
    for (const Component& c : components) {
      h_max = std::max(h_max, c.h);
      v_max = std::max(v_max, c.v);
      per_mcu += std::size_t(c.h) * c.v;
    }
    const std::size_t across = (width + 8 * h_max - 1) / (8 * h_max);
    const std::size_t down = (height + 8 * v_max - 1) / (8 * v_max);
    return across * down * per_mcu;
  }
};

// The headers of a baseline JPEG with one interleaved scan and no restart intervals, as the
// packer takes them.
Layout ReadLayout(const std::uint8_t* data, std::size_t size) {
  Layout layout;
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return layout;
  std::size_t at = 2;
  bool have_frame = false;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return layout;
    const int marker = data[at + 1];
    // Big-endian, and it counts its own two bytes but not the marker, hence the minimum of 2 and
    // the body of length - 2.
    const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size) return layout;
    const std::uint8_t* body = data + at + 4;
    const std::size_t body_size = length - 2;
    if (marker == 0xC4) {
      // One segment may define several tables, each with a kind and number byte, 16 counts and
      // then the symbols.
      for (std::size_t k = 0; k + 17 <= body_size;) {
        const int kind = body[k] >> 4, number = body[k] & 15;
        if (kind > 1 || number > 3) return layout;
        std::size_t count = 0;
        for (int i = 1; i <= 16; ++i) count += body[k + i];
        if (k + 17 + count > body_size) return layout;
        HuffmanTable& table = layout.tables[kind][number];
        // A later definition replaces the table whole, so no code of the earlier one stays behind.
        table = {};
        unsigned code = 0;
        std::size_t symbol = 0;
        // Codes of one length are consecutive, and the next length goes on from the doubled value.
        // With no 1-bit, two 2-bit and one 3-bit code: 00, 01, then 2 << 1 = 100.
        for (int length_bits = 1; length_bits <= 16; ++length_bits) {
          for (int i = 0; i < body[k + length_bits]; ++i) {
            table[body[k + 17 + symbol++]] = {static_cast<std::uint16_t>(code++),
                                              static_cast<std::uint8_t>(length_bits)};
          }
          code <<= 1;
        }
        k += 17 + count;
      }
    } else if (marker == 0xC0) {
      if (body_size < 6) return layout;
      layout.height = body[1] << 8 | body[2];
      layout.width = body[3] << 8 | body[4];
      const int count = body[5];
      if (body_size < 6 + 3 * std::size_t(count)) return layout;
      for (int c = 0; c < count; ++c) {
        Component component;
        component.id = body[6 + 3 * c];
        component.h = body[7 + 3 * c] >> 4;
        component.v = body[7 + 3 * c] & 15;
        if (component.h < 1 || component.v < 1) return layout;
        layout.components.push_back(component);
      }
      have_frame = true;
    } else if (marker == 0xDD || (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 &&
                                  marker != 0xC8 && marker != 0xCC)) {
      return layout;  // restart intervals, or not baseline
    } else if (marker == 0xDA) {
      // The scan header must be the last thing in the headers, because the coded blocks are
      // appended straight after it.
      if (!have_frame || body_size < 1 || at + 2 + length != size) return layout;
      const std::size_t count = body[0];
      // A scan of a single component is not interleaved and orders its blocks by other rules than
      // BlockCount and CodeBlocks use.
      if (count < 2 || count != layout.components.size() || body_size < 1 + 2 * count) {
        return layout;
      }
      for (std::size_t c = 0; c < count; ++c) {
        Component& component = layout.components[c];
        // The scan must list the components in the frame's order, so that one index serves both.
        if (body[1 + 2 * c] != component.id) return layout;
        component.dc_table = body[2 + 2 * c] >> 4;
        component.ac_table = body[2 + 2 * c] & 15;
        if (component.dc_table > 3 || component.ac_table > 3) return layout;
      }
      layout.ok = layout.width > 0 && layout.height > 0;
      return layout;
    }
    at += 2 + length;
  }
  return layout;
}

// Writes Huffman-coded bits as a JPEG holds them: a zero byte after each 0xFF, ones to pad.
struct BitWriter {
  // Appends to the caller's bytes, which already hold the frame's headers.
  Bytes& out;
  std::uint32_t pending = 0;
  int count = 0;
  bool ok = true;

  void Put(unsigned bits, int length) {
    for (int i = length - 1; i >= 0; --i) {
      pending = pending << 1 | ((bits >> i) & 1);
      if (++count == 8) {
        out.push_back(static_cast<std::uint8_t>(pending));
        if (pending == 0xFF) out.push_back(0);
        pending = 0;
        count = 0;
      }
    }
  }
  // A symbol without a code writes nothing and only clears ok; the output is then useless and the
  // caller must drop it.
  void Code(const HuffmanTable& table, int symbol) {
    if (table[symbol].length == 0) ok = false;
    Put(table[symbol].bits, table[symbol].length);
  }
  // The size class of a value and its bits, as JPEG codes a coefficient.
  void Value(const HuffmanTable& table, int run, int value) {
    const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    int size = 0;
    while ((magnitude >> size) != 0) ++size;
    if (size > 15) ok = false;
    Code(table, run << 4 | size);
    // A negative value is sent as value + 2^size - 1. For -5 the size is 3 and the bits are -5 + 7
    // = 2, or 010; for 5 they are 101.
    Put(static_cast<unsigned>(value < 0 ? value + (1 << size) - 1 : value), size);
  }
  void Finish() {
    // Fills up the last byte only if one is begun; going through Put, it also gets its zero byte
    // should it come out as 0xFF.
    if (count > 0) Put(0xFF, 8 - count);
  }
};

// Takes the blocks in scan order. Their number must be a whole multiple of the blocks in an MCU,
// since the inner loops do not check for the end; UnpackFrames ensures this through BlockCount. It
// can clear ok but never sets it.
void CodeBlocks(const Layout& layout, const std::vector<Block>& blocks, Bytes& out, bool& ok) {
  BitWriter writer{out};
  // Each component predicts its DC value from its own previous block, starting from 0 in every
  // frame.
  std::vector<int> last_dc(layout.components.size(), 0);
  std::size_t next = 0;
  while (next < blocks.size()) {
    for (std::size_t c = 0; c < layout.components.size(); ++c) {
      const Component& component = layout.components[c];
      const HuffmanTable& dc = layout.tables[0][component.dc_table];
      const HuffmanTable& ac = layout.tables[1][component.ac_table];
      for (int n = 0; n < component.h * component.v; ++n) {
        const Block& block = blocks[next++];
        const int dc_value = block[0] - last_dc[c];
        last_dc[c] = block[0];
        // A DC difference has no run: its symbol is its size class alone.
        writer.Value(dc, 0, dc_value);
        int run = 0;
        for (int k = 1; k < 64; ++k) {
          if (block[k] == 0) {
            ++run;
            continue;
          }
          // A symbol holds a run of at most 15, so 0xF0 stands for sixteen zeros. Twenty zeros
          // before a 3 become one 0xF0, then run 4 with size 2: symbol 0x42.
          for (; run > 15; run -= 16) writer.Code(ac, 0xF0);
          writer.Value(ac, run, block[k]);
          run = 0;
        }
        // Zeros up to the block's end are one end-of-block symbol, whatever their number; a block
        // whose last coefficient is not zero gets none.
        if (run > 0) writer.Code(ac, 0x00);
      }
    }
  }
  writer.Finish();
  ok = ok && writer.ok;
}

}  // namespace

bool UnpackFrames(const std::uint8_t* bytes, std::size_t size, std::vector<Bytes>& frames) {
  frames.clear();
  // The inflater takes its length as an int, hence the upper limit.
  if (bytes == nullptr || size == 0 || size > 0x7fffffff) return false;
  int plain_size = 0;
  char* plain = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(bytes),
                                        static_cast<int>(size), &plain_size);
  if (plain == nullptr) return false;
  const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(plain);
  Reader in{data, data + plain_size};
  const std::uint8_t* magic = in.Take(4);
  bool ok = magic != nullptr && std::memcmp(magic, "VPF1", 4) == 0;
  const std::uint32_t count = in.U32();
  // The previous frame's coefficients; empty for the first frame, whose differences therefore
  // count from zero.
  std::vector<Block> before;
  for (std::uint32_t f = 0; ok && in.ok && f < count; ++f) {
    const std::uint32_t header_size = in.U32();
    const std::uint8_t* headers = in.Take(header_size);
    const std::uint32_t block_count = in.U32();
    if (!in.ok) break;
    const Layout layout = ReadLayout(headers, header_size);
    // Checked before the blocks are allocated, so their number has to agree with the picture size
    // in the headers.
    if (!layout.ok || layout.BlockCount() != block_count) {
      ok = false;
      break;
    }
    std::vector<Block> blocks(block_count);
    for (std::uint32_t b = 0; b < block_count && in.ok; ++b) {
      for (int k = 0; k < 64; ++k) {
        blocks[b][k] = in.Signed() + (b < before.size() ? before[b][k] : 0);
        // Keeps a coefficient within 15 bits. The difference of two DC values can still need 16,
        // which BitWriter::Value catches.
        if (blocks[b][k] < -32767 || blocks[b][k] > 32767) ok = false;
      }
    }
    Bytes frame(headers, headers + header_size);
    CodeBlocks(layout, blocks, frame, ok);
    // The end marker bypasses the bit writer, which would put a zero byte after its 0xFF.
    frame.push_back(0xFF);
    frame.push_back(0xD9);
    frames.push_back(std::move(frame));
    before = std::move(blocks);
  }
  // Bytes left over after the last frame also make the pack invalid. A count of 0 with nothing
  // behind it is valid and gives no frames.
  ok = ok && in.ok && in.at == in.end && frames.size() == count;
  // The loop leaves by break, never by return, so the buffer is freed on failure too; the frames
  // hold copies and outlive it.
  stbi_image_free(plain);
  if (!ok) frames.clear();
  return ok;
}

bool DecodePictureFrames(const std::uint8_t* bytes, std::size_t size, std::vector<Picture>& out) {
  out.clear();
  std::vector<Bytes> frames;
  if (!UnpackFrames(bytes, size, frames)) return false;
  for (const Bytes& frame : frames) {
    Picture picture;
    // One bad frame discards those already decoded, so the caller gets the whole animation or
    // nothing.
    if (!DecodePicture(frame.data(), frame.size(), picture)) {
      out.clear();
      return false;
    }
    out.push_back(std::move(picture));
  }
  return true;
}
