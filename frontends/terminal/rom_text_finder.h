// Finds text drawn on the 256-colour screen with the BIOS's own fonts, so that the
// block pictures, too coarse to show 8-pixel letters, can show it as characters. A
// glyph cell counts as text when, row by row, the pixels the 8x8 or 8x16 ROM glyph
// lights all have one colour that no unlit pixel of that row has, the colours of the
// rows run evenly (one colour, or a ramp of one step a row), and enough of the glyph
// is lit to tell it from a pattern in a picture. Only the printable ASCII glyphs are
// looked for.
#pragma once
#include <cstdint>
#include <vector>

struct FoundGlyph {
  int x = 0, y = 0;      // the cell's top-left pixel
  int height = 8;        // 8 or 16 (of which 15 rows are looked at)
  uint8_t ch = 0;        // the character, code page 437
  uint8_t colour = 0;    // the lit pixels' colour in the cell's middle row (a DAC index)
  uint8_t background = 0;  // the commonest unlit colour
};

// Searches the visible 320x200 screen (`pixels`, 320 bytes a row) for glyph cells.
void FindRomText(const uint8_t* pixels, std::vector<FoundGlyph>* found);
// Whether each glyph found before is still there, dropping those that are not.
void KeepRomText(const uint8_t* pixels, std::vector<FoundGlyph>* found);
