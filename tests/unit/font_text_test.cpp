// ROM-font text in its three styles, with shadows, for both font variants.
#include <gtest/gtest.h>

#include <cstring>

#include "bios_video.h"
#include "font_text.h"
#include "test_host.h"
#include "vga.h"

namespace {

class FontText : public ::testing::Test, public MachineFixture {
 protected:
  // Every test starts in mode 13h with the menu font variant and its font pointer fetched; tests
  // that install their own glyph table or variant overwrite FontPointer after this.
  void SetUp() override {
    SelectFontVariant(kMenuFont);
    BiosSetVideoMode(0x13);
    FetchFontPointer();
  }
  // Bounding box of pixels with a given colour predicate. Until a pixel is found it is
  // wider than the screen, so that a check that the drawing keeps within bounds fails
  // when nothing was drawn.
  struct Box {
    int x0 = -1, y0 = -1, x1 = 320, y1 = 200;
    int pixels = 0;
  };
  template <typename Pred>
  Box BoxOf(Pred pred) {
    Box b;
    // 64000 is the 320 by 200 mode 13h window, scanned row by row.
    for (int i = 0; i < 64000; ++i)
      if (pred(Vga.graphics[i])) {
        int x = i % 320, y = i / 320;
        // The first matching pixel replaces the off-screen defaults with its own position, so they
        // never win the min and max below; index 32100, for example, starts the box at x 100, y
        // 100.
        if (b.pixels++ == 0) b.x0 = b.x1 = x, b.y0 = b.y1 = y;
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
    return b;
  }
  // Snapshot of the window, used to compare two drawing sequences byte for byte.
  uint8_t screen[kGraphicsWindowSize];
};

TEST_F(FontText, OneCharacterCellAndShadow) {
  // Filling with 200 keeps the background out of both predicates: the style 1 ramp is 23 to 30 and
  // the shadow is 0.
  std::memset(Vga.graphics, 200, sizeof Vga.graphics);
  DrawFontText(100, 50, Pstr("W"), 1);
  Box main = BoxOf([](uint8_t c) { return c >= 23 && c <= 30; });
  Box shadow = BoxOf([](uint8_t c) { return c == 0; });
  // The glyph cell starts 8 pixels right of the given x, so x 100 puts "W" in columns 108 to 115
  // and rows 50 to 57.
  EXPECT_GE(main.x0, 108);
  EXPECT_LE(main.x1, 115);
  EXPECT_GE(main.y0, 50);
  EXPECT_LE(main.y1, 57);
  // The shadow is the same cell moved one pixel right and one down.
  EXPECT_GE(shadow.x0, 109);
  EXPECT_LE(shadow.x1, 116);
  EXPECT_GE(shadow.y0, 51);
  EXPECT_LE(shadow.y1, 58);
  std::memset(Vga.graphics, 200, sizeof Vga.graphics);
  DrawFontText(100, 50, PascalString{}, 1);
  EXPECT_EQ(0, BoxOf([](uint8_t c) { return c != 200; }).pixels);
}

TEST_F(FontText, ColumnZeroAlsoShowsBitZero) {
  static uint8_t glyphs[256 * 8];
  // Bit 0x80 is glyph column 0 and bit 0x01 is column 7, so each of these three rows checks a
  // different bit pattern.
  glyphs['a' * 8] = 0x80;
  glyphs['a' * 8 + 1] = 0x01;
  glyphs['a' * 8 + 2] = 0xFF;
  FontPointer = glyphs;
  std::memset(Vga.graphics, 0, sizeof Vga.graphics);
  DrawFontText(0, 0, Pstr("a"), 0);
  // Column c of the glyph is at x 8 + c. With a black background the shadow is invisible, and
  // anything at 69 or above is the style 0 ramp.
  auto lit = [&](int c, int r) { return Vga.graphics[r * 320 + 8 + c] >= 69; };
  EXPECT_TRUE(lit(0, 0));
  for (int c = 1; c < 8; ++c) EXPECT_FALSE(lit(c, 0)) << c;
  EXPECT_TRUE(lit(0, 1));
  EXPECT_TRUE(lit(7, 1));
  for (int c = 1; c < 7; ++c) EXPECT_FALSE(lit(c, 1)) << c;
  for (int c = 0; c < 8; ++c) EXPECT_TRUE(lit(c, 2)) << c;
  EXPECT_EQ(76, Vga.graphics[8]);  // style 0, row 0
}

TEST_F(FontText, StyleRampsAndShadowColours) {
  // The full block lights every position, so each row shows its ramp colour.
  struct Case {
    const FontVariant* variant;
    uint8_t style, top, bottom, shadow;
  } cases[] = {
      {&kMenuFont, 0, 76, 69, 0},   {&kMenuFont, 1, 30, 23, 0},  {&kMenuFont, 2, 80, 87, 8},
      {&kAdvertFont, 1, 33, 19, 0},
  };
  for (const Case& c : cases) {
    std::memset(Vga.graphics, 255, sizeof Vga.graphics);
    FontPointer = BiosGetFontPointer(c.variant->pointerSelector);
    DrawFontTextWith(*c.variant, 0, 0, Pstr("\xDB"), c.style);
    int last = c.variant->rowsDrawn - 1;
    EXPECT_EQ(c.top, Vga.graphics[8]);
    EXPECT_EQ(c.bottom, Vga.graphics[last * 320 + 8]);
    // The shadow appears one row below the last drawn row and one column to the right.
    EXPECT_EQ(c.shadow, Vga.graphics[(last + 1) * 320 + 9]);
    EXPECT_EQ(255, Vga.graphics[(last + 1) * 320 + 8]) << "column 0 of the row below casts no shadow";
    EXPECT_EQ(255, Vga.graphics[(last + 2) * 320 + 9]) << "the 16th glyph row is never drawn";
  }
}

TEST_F(FontText, RestylingReplacesWithoutClearing) {
  std::memset(Vga.graphics, 200, sizeof Vga.graphics);
  DrawFontText(45, 180, Pstr("MUSICIAN"), 1);
  // A non-empty first drawing keeps the later comparison from passing on two blank screens.
  ASSERT_GT(BoxOf([](uint8_t c) { return c != 200; }).pixels, 0);
  std::memcpy(screen, Vga.graphics, sizeof screen);
  std::memset(Vga.graphics, 200, sizeof Vga.graphics);
  DrawFontText(45, 180, Pstr("MUSICIAN"), 2);
  // The test passes only if style 1 covers every pixel that style 2 and its shadow touched.
  DrawFontText(45, 180, Pstr("MUSICIAN"), 1);
  EXPECT_EQ(0, std::memcmp(screen, Vga.graphics, sizeof screen));
}

}  // namespace
