/*
 * Turns the VGA state into a pixel image: mode 13h as 320x200 pixels, any other mode as 80x25 text
 * in 9x16 cells, 720x400. Each call resolves colours once into a small table, so every pixel is
 * one lookup; text also takes machine time for the blink and cursor phases.
 */
#include "screen_render.h"

#include "display_timing.h"
#include "vga_rom.h"

namespace {

// Packs one DAC entry as opaque 0xAARRGGBB, alpha forced to 0xFF.
uint32_t DacColour(const VgaState& vga, uint8_t index) {
  const uint8_t* c = vga.dac[index];
  return 0xFF000000u | static_cast<uint32_t>(ExpandDacComponent(c[0])) << 16 |
         static_cast<uint32_t>(ExpandDacComponent(c[1])) << 8 | ExpandDacComponent(c[2]);
}

void RenderGraphics(const VgaState& vga, ScreenImage* image) {
  image->width = 320;
  image->height = 200;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = DacColour(vga, static_cast<uint8_t>(i));
  for (uint32_t i = 0; i < kGraphicsVisibleSize; ++i) image->pixels[i] = colours[vga.graphics[i]];
}

// A text colour (0-15) goes through the attribute controller's palette register to a
// DAC entry; colour select supplies the top two bits.
uint32_t TextColour(const VgaState& vga, uint8_t colour) {
  // Example: palette register 0x01 with colour select 0x04 gives 0x01 | 0x40 = DAC entry 0x41.
  uint8_t index = static_cast<uint8_t>((vga.attributePalette[colour & 15] & 0x3F) | ((vga.colorSelect & 0x0C) << 4));
  return DacColour(vga, index);
}

void RenderText(const VgaState& vga, uint64_t now, ScreenImage* image) {
  image->width = 720;
  image->height = 400;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = TextColour(vga, static_cast<uint8_t>(i));
  bool blinkOn = timing::BlinkPhaseOn(now);
  // An offset past the 2,000 cells puts the cursor off screen, so none is drawn.
  bool cursorShown = !vga.cursorDisabled && timing::CursorPhaseOn(now) && vga.cursorOffset < 80 * 25;

  for (uint32_t row = 0; row < kTextRows; ++row) {
    for (uint32_t col = 0; col < kTextColumns; ++col) {
      uint32_t cellIndex = row * kTextColumns + col;
      uint8_t ch = vga.text[cellIndex * 2];
      uint8_t attr = vga.text[cellIndex * 2 + 1];
      uint32_t fg = colours[attr & 15];
      // Only three background bits: bit 7 is blink, which hides the glyph in the off phase.
      uint32_t bg = colours[(attr >> 4) & 7];
      bool hidden = (attr & 0x80) && !blinkOn;
      // Line-drawing characters carry their last column into the ninth.
      bool extend = ch >= 0xC0 && ch <= 0xDF;
      const uint8_t* glyph = VgaFont8x16 + ch * 16;
      bool cursorHere = cursorShown && cellIndex == vga.cursorOffset;
      for (int line = 0; line < 16; ++line) {
        uint8_t bits = hidden ? 0 : glyph[line];
        if (cursorHere && line >= vga.cursorStartLine && line <= vga.cursorEndLine) bits = 0xFF;
        // Cells are 9 pixels wide and 16 high: column 79 starts at x = 711.
        uint32_t* out = image->pixels + (row * 16 + static_cast<uint32_t>(line)) * 720 + col * 9;
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
        out[8] = (extend && (bits & 1)) ? fg : bg;
      }
    }
  }
}

}  // namespace

void RenderScreen(const VgaState& vga, uint64_t now, ScreenImage* image) {
  // Every mode but 13h draws as text.
  if (vga.mode == VideoMode::Graphics320x200) {
    RenderGraphics(vga, image);
  } else {
    RenderText(vga, now, image);
  }
}
