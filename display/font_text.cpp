/*
 * Holds the chosen font variant and the fetched glyph pointer, and draws strings with them into
 * the graphics window; select and fetch before drawing.
 */
#include "font_text.h"

#include "bios_video.h"
#include "vga.h"

const uint8_t* FontPointer = nullptr;

namespace {
FontVariant programFont{};
}  // namespace

void SelectFontVariant(const FontVariant& variant) { programFont = variant; }

void FetchFontPointer() { FontPointer = BiosGetFontPointer(programFont.pointerSelector); }

void DrawFontText(int16_t x, int16_t y, const PascalString& text, uint8_t style) {
  DrawFontTextWith(programFont, x, y, text, style);
}

void FontTextReset() {
  programFont = FontVariant{};
  FontPointer = nullptr;
}

void DrawFontTextWith(const FontVariant& variant, int16_t x, int16_t y, const PascalString& text, uint8_t style) {
  uint8_t* screen = GraphicsWindow();
  // Styles 0 and 1 shadow in black, style 2 in colour 8.
  uint8_t shadow = style == 2 ? 8 : 0;
  for (int i = 1; i <= text.length; ++i) {
    // Each glyph takes bytesPerGlyph bytes from the table, so character 65 with 16-byte glyphs
    // starts at byte 1040.
    const uint8_t* glyph = FontPointer + text.chars[i - 1] * variant.bytesPerGlyph;
    int left = x + 8 * i;
    for (int r = 0; r < variant.rowsDrawn; ++r) {
      uint8_t colour;
      switch (style) {
        case 0: colour = static_cast<uint8_t>(76 - r); break;
        case 1: colour = static_cast<uint8_t>(variant.style1TopColour - r); break;
        // Any style other than 0 and 1 takes this ramp.
        default: colour = static_cast<uint8_t>(80 + r); break;
      }
      unsigned g = glyph[r];
      for (int c = 0; c < 8; ++c) {
        if (((g << c) & 0x81) == 0) continue;
        // The shadow goes one pixel down and right before the colour pixel, so glyph pixels drawn
        // later in lower rows cover it; the 16-bit cast wraps offsets inside the window.
        screen[static_cast<uint16_t>((y + r + 1) * 320 + left + c + 1)] = shadow;
        screen[static_cast<uint16_t>((y + r) * 320 + left + c)] = colour;
      }
    }
  }
}
