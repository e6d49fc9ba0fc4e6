// The renderer against a plain pixel-by-pixel rendering of the same VGA state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bios_video.h"
#include "display_timing.h"
#include "screen_render.h"
#include "test_host.h"
#include "vga.h"
#include "vga_rom.h"

namespace {

// Packs one DAC entry as opaque 0xAARRGGBB, with each 6-bit component widened by
// ExpandDacComponent and alpha always 0xFF.
uint32_t Rgb(const VgaState& vga, int index) {
  auto c = [&](int k) { return static_cast<uint32_t>(ExpandDacComponent(vga.dac[index][k])); };
  return 0xFF000000u | c(0) << 16 | c(1) << 8 | c(2);
}

// What the monitor shows, one pixel at a time.
uint32_t ReferencePixel(const VgaState& vga, uint64_t now, int x, int y) {
  if (vga.mode == VideoMode::Graphics320x200) return Rgb(vga, vga.graphics[y * 320 + x]);
  int col = x / 9, dot = x % 9, row = y / 16, line = y % 16;
  int cell = row * 80 + col;
  uint8_t ch = vga.text[cell * 2], attr = vga.text[cell * 2 + 1];
  // The attribute palette gives the low six bits, and bits 2-3 of colorSelect become bits 6-7, so
  // colorSelect 0x04 adds 0x40 to every index.
  auto colour = [&](int c) { return Rgb(vga, (vga.attributePalette[c] & 0x3F) | ((vga.colorSelect & 0x0C) << 4)); };
  uint8_t bits = VgaFont8x16[ch * 16 + line];
  // Attribute bit 7 means blink here, so the glyph is blanked in the off phase; the background
  // takes only three bits and never turns bright.
  if ((attr & 0x80) && !timing::BlinkPhaseOn(now)) bits = 0;
  // The cursor is applied after blink, so it lights its lines even on a blinking cell that is off.
  if (!vga.cursorDisabled && timing::CursorPhaseOn(now) && cell == vga.cursorOffset && line >= vga.cursorStartLine &&
      line <= vga.cursorEndLine)
    bits = 0xFF;
  // The ninth dot copies the eighth only for characters 0xC0-0xDF; for every other character it
  // shows the background.
  bool lit = dot < 8 ? (bits >> (7 - dot)) & 1 : (ch >= 0xC0 && ch <= 0xDF && (bits & 1));
  return lit ? colour(attr & 15) : colour((attr >> 4) & 7);
}

class ScreenRender : public ::testing::Test, public MachineFixture {
 protected:
  void ExpectSameAsReference(uint64_t now, const char* what) {
    static ScreenImage image;
    RenderScreen(Vga, now, &image);
    // ASSERT_EQ leaves this helper at the first differing pixel, so one failure does not report
    // thousands.
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        ASSERT_EQ(ReferencePixel(Vga, now, x, y), image.pixels[y * image.width + x]) << what << " at " << x << "," << y;
  }
  std::mt19937 random{7};
};

TEST_F(ScreenRender, TextModeCellsBlinkAndCursor) {
  for (uint32_t i = 0; i < kTextPageSize; ++i) Vga.text[i] = static_cast<uint8_t>(random());
  Vga.cursorOffset = 24 * 80 + 79;  // the very last cell
  const uint64_t frame = timing::kTicksPerFrame;
  ExpectSameAsReference(0, "blink and cursor shown");
  ExpectSameAsReference(8 * frame, "cursor hidden");
  ExpectSameAsReference(16 * frame, "blinking characters hidden");
  Vga.cursorOffset = 0;
  Vga.cursorStartLine = 0;
  Vga.cursorEndLine = 15;
  Vga.colorSelect = 0x04;
  ExpectSameAsReference(0, "block cursor, colour select");
}

TEST_F(ScreenRender, GraphicsFollowEveryChangeOfTheDac) {
  BiosSetVideoMode(0x13);
  for (uint32_t i = 0; i < kGraphicsWindowSize; ++i) Vga.graphics[i] = static_cast<uint8_t>(random());
  ExpectSameAsReference(0, "default palette");
  // The entry is changed directly in the state, so the renderer has to read the DAC on every call
  // instead of keeping colours from an earlier one.
  Vga.dac[77][1] = 12;  // written behind the ports' back: the picture still follows
  ExpectSameAsReference(0, "one entry changed");
  std::memset(Vga.dac, 0, sizeof Vga.dac);
  ExpectSameAsReference(0, "black palette");
}

}  // namespace
