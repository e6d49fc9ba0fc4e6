/*
 * Decodes the screen's code stream byte by byte onto a page that continues past row 25. Codes 0-15
 * set the foreground, 16-23 the background, 24 starts a new line, 25 and 26 write runs, 27 flips
 * attribute bit 7, 28-31 write nothing, and 32 and up write themselves as characters.
 */
#include "crunch_reference.h"

#include <algorithm>

namespace crunch_reference {

std::string Decoded::Text(int row, int col, int count) const {
  std::string s;
  // The loop stops at column 80, so a count that runs past the row is cut there rather than
  // wrapping.
  for (int c = col; c < col + count && c <= kColumns; ++c) s += static_cast<char>(At(row, c).ch);
  return s;
}

Decoded Decode(const uint8_t* bytes, size_t length, int destRow, uint8_t* textPage) {
  Decoded d;
  size_t lineStart = static_cast<size_t>(destRow - 1) * kColumns;
  size_t pos = lineStart;
  uint8_t attr = 0;
  bool foreground = false;
  int lineCells = 0;
  auto put = [&](uint8_t ch) {
    if (!foreground) d.cellBeforeForeground = true;
    // A cell beyond the 80x25 page is still counted but not stored.
    if (pos < d.page.size()) {
      d.page[pos] = {ch, attr, true};
      if (textPage) {
        textPage[2 * pos] = ch;
        textPage[2 * pos + 1] = attr;
      }
    }
    d.lowestCell = d.cells == 0 ? pos : std::min(d.lowestCell, pos);
    d.highestCell = d.cells == 0 ? pos : std::max(d.highestCell, pos);
    ++d.cells;
    ++pos;
    d.longestLine = std::max(d.longestLine, ++lineCells);
  };
  size_t i = 0;
  while (i < length) {
    uint8_t code = bytes[i];
    size_t used = code == 25 ? 2 : code == 26 ? 3 : 1;
    if (i + used > length) break;  // a run cut off by the end writes nothing
    if (code < 16) {
      attr = static_cast<uint8_t>((attr & 0xF0) | code);
      foreground = true;
    } else if (code < 24) {
      // The 0x8F mask keeps bit 7 and the foreground; for example, code 18 sets the background
      // bits to 0x20.
      attr = static_cast<uint8_t>((attr & 0x8F) | ((code - 16) << 4));
    } else if (code == 24) {
      lineStart += kColumns;
      pos = lineStart;
      lineCells = 0;
    } else if (code == 25) {
      // A count byte n writes n+1 cells: 0 gives one cell, and 255 gives 256.
      for (int k = 0; k <= bytes[i + 1]; ++k) put(' ');
    } else if (code == 26) {
      for (int k = 0; k <= bytes[i + 1]; ++k) put(bytes[i + 2]);
    } else if (code == 27) {
      attr ^= 0x80;
      d.usedBlinkOrReserved = true;
    } else if (code < 32) {
      d.usedBlinkOrReserved = true;
    } else {
      put(code);
    }
    // This is set on every code, so only the last code read decides it.
    d.endsOnNewLine = code == 24;
    i += used;
  }
  d.consumed = i;
  return d;
}

}  // namespace crunch_reference
