// The frames-per-second readout: its 5x7 font, the count over about a second, and its drawing
// with OpenGL 1.1 bitmaps over the finished frame.
#include "renderer/shell/fps_readout.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>

namespace {

// Frame times go in through count_frame, which averages them over periods of at least a second and
// then rewrites text_; draw reads text_ and leaves the counters alone. For each character draw
// looks up the glyph, doubles it and packs it into bits afresh, so no GL object outlives a call. A
// GL context must be current for draw, but not for count_frame.
constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kScale = 2;

// 5x7 glyphs, top row first, '#' for a set pixel.
struct Glyph {
  char c;
  const char* rows[kGlyphHeight];
};

const Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'f', {"  ## ", " #  #", " #   ", "###  ", " #   ", " #   ", " #   "}},
    {'p', {"     ", "     ", "#### ", "#   #", "#### ", "#    ", "#    "}},
    {'s', {"     ", "     ", " ####", "#    ", " ### ", "    #", "#### "}},
};

// One glyph at kScale, as glBitmap takes it: bottom row first, each row in two bytes.
struct GlyphBitmap {
  // A scaled row is 10 pixels in two bytes, its last 6 bits unused; 14 rows make 28 bytes.
  std::uint8_t bytes[kGlyphHeight * kScale * 2];
};

GlyphBitmap scaled_bitmap(const Glyph& glyph) {
  GlyphBitmap bitmap = {};
  for (int row = 0; row < kGlyphHeight * kScale; ++row) {
    // The rows are flipped here: bitmap rows 0 and 1 both read source row 6, rows 12 and 13 read
    // source row 0.
    const char* source = glyph.rows[kGlyphHeight - 1 - row / kScale];
    // The leftmost pixel is the highest bit: x = 9 reads source column 4 and sets 0x40 in the
    // row's second byte.
    for (int x = 0; x < kGlyphWidth * kScale; ++x)
      if (source[x / kScale] == '#') bitmap.bytes[row * 2 + x / 8] |= 0x80 >> (x % 8);
  }
  return bitmap;
}

const Glyph* find_glyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;  // a blank
}

}  // namespace

void FpsReadout::count_frame(double seconds) {
  // A negative start means that no period is open yet.
  if (period_start_ < 0) period_start_ = seconds;
  ++frames_;
  const double elapsed = seconds - period_start_;
  // Past this line elapsed is at least 1, so the division is sound: 30 frames in 1.25 s give "24.0
  // fps".
  if (elapsed < 1.0) return;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f fps", frames_ / elapsed);
  text_ = buffer;
  period_start_ = seconds;
  frames_ = 0;
}

void FpsReadout::draw(int width, int height) const {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_PIXEL_MODE_BIT | GL_TRANSFORM_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  // Rows are two bytes long; the default alignment of 4 would skip two bytes after each.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit is one pixel, from the lower left corner. A height of 0 would make top equal bottom,
  // which glOrtho refuses.
  glOrtho(0, width, 0, height > 0 ? height : 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  // The colour comes before the raster position, which takes it along; a later glColor would not
  // reach the bitmaps.
  glColor3f(1.0f, 1.0f, 0.4f);
  glRasterPos2i(8, 8);
  const float advance = (kGlyphWidth + 1) * kScale;
  for (char c : text_) {
    const Glyph* glyph = find_glyph(c);
    if (glyph) {
      const GlyphBitmap bitmap = scaled_bitmap(*glyph);
      glBitmap(kGlyphWidth * kScale, kGlyphHeight * kScale, 0, 0, advance, 0, bitmap.bytes);
    } else {
      // An empty bitmap draws nothing but still moves the raster position, so a space takes a full
      // cell of 12 pixels.
      glBitmap(0, 0, 0, 0, advance, 0, nullptr);
    }
  }

  // The modelview matrix is still the selected one, so its stack is popped first.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();  // restores the matrix mode too
}
