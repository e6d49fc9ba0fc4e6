#include "screen_render.h"

#include <cstring>

#include "display_timing.h"
#include "vga_rom.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint32_t DacColour(const VgaState& vga, uint8_t index) {
  const uint8_t* c = vga.dac[index];
  return 0xFF000000u | static_cast<uint32_t>(ExpandDacComponent(c[0])) << 16 |
         static_cast<uint32_t>(ExpandDacComponent(c[1])) << 8 | ExpandDacComponent(c[2]);
}

void RenderGraphics(const VgaState& vga, ScreenImage* image) {
  image->width = 320;
  image->height = 200;
  const uint32_t* colours = DacColours(vga);
  const uint8_t* src = vga.graphics;
  uint32_t* out = image->pixels;
  for (uint32_t i = 0; i < kGraphicsVisibleSize; i += 4) {
    out[i] = colours[src[i]];
    out[i + 1] = colours[src[i + 1]];
    out[i + 2] = colours[src[i + 2]];
    out[i + 3] = colours[src[i + 3]];
  }
}

// A text colour (0-15) goes through the attribute controller's palette register to a
// DAC entry; colour select supplies the top two bits.
uint32_t TextColour(const VgaState& vga, uint8_t colour) {
  uint8_t index = static_cast<uint8_t>((vga.attributePalette[colour & 15] & 0x3F) | ((vga.colorSelect & 0x0C) << 4));
  return DacColour(vga, index);
}

// Every glyph row byte spread into eight pixel masks (all ones where the pixel shows the
// foreground), so a cell row is two blends instead of eight tests.
struct PixelMasks {
  alignas(16) uint32_t lanes[256][8];
  PixelMasks() {
    for (int b = 0; b < 256; ++b)
      for (int x = 0; x < 8; ++x) lanes[b][x] = (b & (0x80 >> x)) ? 0xFFFFFFFFu : 0;
  }
};
const PixelMasks kPixelMasks;

// One character cell, 16 lines of 9 pixels, at `out` in a 720-pixel-wide picture.
// `cursorFrom`..`cursorTo` are the lines the cursor covers (none when from > to).
inline void DrawCell(uint32_t* out, const uint8_t* glyph, bool hidden, bool lineDrawing, int cursorFrom,
                     int cursorTo, uint32_t fg, uint32_t bg) {
#if defined(__SSE2__)
  __m128i back = _mm_set1_epi32(static_cast<int>(bg));
  __m128i diff = _mm_set1_epi32(static_cast<int>(fg ^ bg));
#endif
  for (int line = 0; line < 16; ++line, out += 720) {
    uint8_t bits = hidden ? 0 : glyph[line];
    if (line >= cursorFrom && line <= cursorTo) bits = 0xFF;
#if defined(__SSE2__)
    const __m128i* m = reinterpret_cast<const __m128i*>(kPixelMasks.lanes[bits]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(back, _mm_and_si128(diff, _mm_load_si128(m))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                     _mm_xor_si128(back, _mm_and_si128(diff, _mm_load_si128(m + 1))));
#else
    const uint32_t* m = kPixelMasks.lanes[bits];
    for (int x = 0; x < 8; ++x) out[x] = bg ^ ((fg ^ bg) & m[x]);
#endif
    // Line-drawing characters carry their last column into the ninth.
    out[8] = (lineDrawing && (bits & 1)) ? fg : bg;
  }
}

void RenderText(const VgaState& vga, uint64_t now, ScreenImage* image) {
  image->width = 720;
  image->height = 400;
  uint32_t colours[16];
  TextColours(vga, colours);
  bool blinkOn = timing::BlinkPhaseOn(now);
  bool cursorShown = !vga.cursorDisabled && timing::CursorPhaseOn(now) && vga.cursorOffset < 80 * 25;

  for (uint32_t cell = 0; cell < kTextColumns * kTextRows; ++cell) {
    uint8_t ch = vga.text[cell * 2];
    uint8_t attr = vga.text[cell * 2 + 1];
    bool cursorHere = cursorShown && cell == vga.cursorOffset;
    uint32_t* out = image->pixels + (cell / kTextColumns) * 16 * 720 + (cell % kTextColumns) * 9;
    DrawCell(out, VgaFont8x16 + ch * 16, (attr & 0x80) && !blinkOn, ch >= 0xC0 && ch <= 0xDF,
             cursorHere ? vga.cursorStartLine : 16, cursorHere ? vga.cursorEndLine : 0, colours[attr & 15],
             colours[(attr >> 4) & 7]);
  }
}

}  // namespace

// The DAC as host colours, made again only when the DAC differs from the last one seen
// (comparing 768 bytes costs far less than converting them).
const uint32_t* DacColours(const VgaState& vga) {
  static uint32_t colours[256];
  static uint8_t seen[256][3];
  static bool valid = false;
  if (!valid || std::memcmp(seen, vga.dac, sizeof seen) != 0) {
    for (int i = 0; i < 256; ++i) colours[i] = DacColour(vga, static_cast<uint8_t>(i));
    std::memcpy(seen, vga.dac, sizeof seen);
    valid = true;
  }
  return colours;
}

void TextColours(const VgaState& vga, uint32_t colours[16]) {
  for (int i = 0; i < 16; ++i) colours[i] = TextColour(vga, static_cast<uint8_t>(i));
}

void RenderScreen(const VgaState& vga, uint64_t now, ScreenImage* image) {
  if (vga.mode == VideoMode::Graphics320x200) {
    RenderGraphics(vga, image);
  } else {
    RenderText(vga, now, image);
  }
}
