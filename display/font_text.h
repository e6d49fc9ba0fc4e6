// Text on the 256-colour screen from the BIOS character bitmaps, with a colour ramp
// down the glyph rows and a one-pixel shadow below and to the right.
#pragma once
#include <cstdint>

#include "pascal_string.h"

// What differs between the programs: which BIOS table, how tall, and the style-1 ramp.
struct FontVariant {
  uint8_t pointerSelector;  // BIOS font information selector
  uint8_t bytesPerGlyph;
  uint8_t rowsDrawn;
  uint8_t style1TopColour;  // style 1 colour of glyph row 0; each row below is one less
};

constexpr FontVariant kMenuFont = {1, 8, 8, 30};      // applicant's title menu
constexpr FontVariant kAdvertFont = {6, 16, 15, 33};  // boardad's text lines

// The program's variant, chosen once as the program starts, before anything is drawn.
// FetchFontPointer and DrawFontText use it.
void SelectFontVariant(const FontVariant& variant);

extern const uint8_t* FontPointer;

// Asks the BIOS for the program's glyph table and keeps the pointer.
void FetchFontPointer();
// Draws `text` with character i (from 1) in the cell at column x + 8*i, rows from y.
// Style 0: 76 - row, black shadow; 1: the variant's ramp, black shadow; 2: 80 + row,
// shadow in colour 8.
void DrawFontText(int16_t x, int16_t y, const PascalString& text, uint8_t style);
void DrawFontTextWith(const FontVariant& variant, int16_t x, int16_t y, const PascalString& text, uint8_t style);

// No variant chosen (text draws no rows) and no pointer fetched.
void FontTextReset();
