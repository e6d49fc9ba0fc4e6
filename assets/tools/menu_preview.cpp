#include "menu_preview.h"

#include <cstring>

#include "vga_rom.h"

namespace pictures {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

void Put(std::vector<uint8_t>& screen, int x, int y, uint8_t colour) {
  long offset = long(y) * kWidth + x;
  if (offset >= 0 && offset < kWidth * kHeight) screen[static_cast<size_t>(offset)] = colour;
}

// 8x8 glyphs in a vertical ramp with a one-pixel shadow; the first cell starts at x + 8, and
// column 0 of a cell also lights for bit 0, as the program's text routine does.
void Text(std::vector<uint8_t>& screen, int x, int y, const char* text, int style) {
  for (int i = 1; text[i - 1] != 0; ++i) {
    const uint8_t* glyph = VgaFont8x8 + 8 * static_cast<uint8_t>(text[i - 1]);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (((glyph[r] << c) & 0x81) == 0) continue;
        uint8_t main = static_cast<uint8_t>(style == 0 ? 76 - r : style == 1 ? 30 - r : 80 + r);
        Put(screen, x + 8 * i + c + 1, y + r + 1, style == 2 ? 8 : 0);
        Put(screen, x + 8 * i + c, y + r, main);
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> ComposeTitleScreen(const std::vector<uint8_t>& picture) {
  std::vector<uint8_t> screen(kWidth * kHeight, 0);
  for (int x = 1; x <= 319; ++x)
    for (int y = 0; y <= 165; ++y) Put(screen, x, y, picture[static_cast<size_t>(319 * y + x)]);
  for (int x = 0; x <= 320; ++x) {
    Put(screen, x, 0, 8);
    Put(screen, x, 165, 8);
  }
  for (int y = 0; y <= 165; ++y) {
    Put(screen, 0, y, 8);
    Put(screen, 319, y, 8);
  }
  Put(screen, 0, 166, 0);
  Text(screen, 105, 153, "APPLY AS AN :", 0);
  Text(screen, 45, 180, "ARTIST", 2);
  Text(screen, 118, 180, "CODER", 1);
  Text(screen, 183, 180, "MUSICIAN", 1);
  return screen;
}

}  // namespace pictures
