// The reference decoder of run-length text screens: slow and plain, it follows the code
// table literally on a page that goes on past row 25, and records what a screen did
// besides the cells it wrote. The converter checks its own output with it, and the tests
// and the fuzz targets hold the toolkit's DrawCrunchedScreen against it; it shares no
// code with that decoder, so that each can catch the other.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace crunch_reference {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
  uint8_t ch = 0;
  uint8_t attr = 0;
  bool written = false;
};

struct Decoded {
  std::array<Cell, kColumns * kRows> page{};  // the cells that fell on the 80x25 page
  size_t consumed = 0;          // bytes read before the decoding stopped (at a cut-off run)
  size_t cells = 0;             // cells written, on the page or past it
  size_t lowestCell = 0;        // the first and last cell written, counted from the page's
  size_t highestCell = 0;       // first cell on (row = cell / 80 + 1); never wrap
  int longestLine = 0;          // most cells written between two new-line codes
  bool endsOnNewLine = false;   // the last code read was 24
  bool cellBeforeForeground = false;  // a cell was written before any code 0-15
  bool usedBlinkOrReserved = false;   // codes 27-31

  // A cell fell past row 25.
  bool LeftPage() const { return cells > 0 && highestCell >= page.size(); }
  const Cell& At(int row, int col) const { return page[static_cast<size_t>((row - 1) * kColumns + col - 1)]; }
  // The characters of a row from a column on, as a string.
  std::string Text(int row, int col, int count) const;
};

// Decodes `length` bytes from the start of row `destRow` (1 for offset 0, 2 for 160).
// With a `textPage` (4000 bytes in the card's layout: a character and an attribute byte
// a cell) it also draws the cells that fall on the page there, as the card would show
// them, and leaves the others as they are.
Decoded Decode(const uint8_t* bytes, size_t length, int destRow, uint8_t* textPage = nullptr);

}  // namespace crunch_reference
