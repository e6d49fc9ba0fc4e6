/*
 * Decodes complete codes in turn, keeping the attribute and a byte offset that advances two per
 * cell; code 24 restarts 160 bytes past the last line start.
 */
#include "reference_decoder.h"

#include <algorithm>

namespace reference {

Decoding Decode(const uint8_t* bytes, size_t length, long long destination, uint8_t* page) {
  Decoding d;
  int attribute = 0;
  long long position = destination, lineStart = destination;
  int lineCells = 0;
  auto cell = [&](uint8_t ch) {
    // Only cells wholly inside the 4000-byte page are drawn; counts and extents include off-page
    // ones.
    if (page && position >= 0 && position <= 4000 - 2) {
      page[position] = ch;
      page[position + 1] = static_cast<uint8_t>(attribute);
    }
    d.lowestCell = d.cells == 0 ? position : std::min(d.lowestCell, position);
    d.highestCell = d.cells == 0 ? position : std::max(d.highestCell, position);
    ++d.cells;
    position += 2;
    d.longestLine = std::max(d.longestLine, ++lineCells);
  };
  size_t i = 0;
  while (i < length) {
    int code = bytes[i];
    size_t used = code == 25 ? 2 : code == 26 ? 3 : 1;
    if (i + used > length) break;  // a run cut off by the end writes nothing
    if (code < 16) {
      attribute = (attribute & 0xF0) | code;
    } else if (code < 24) {
      // Code minus 16 fills bits 4 to 6, e.g. 19 gives 0x30; mask 0x8F keeps bit 7 and the
      // foreground.
      attribute = (attribute & 0x8F) | ((code - 16) * 16);
    } else if (code == 24) {
      lineStart += 160;
      position = lineStart;
      lineCells = 0;
    } else if (code == 25) {
      // A count byte n writes n+1 cells, so 26,2,'A' writes three.
      for (int k = 0; k <= bytes[i + 1]; ++k) cell(' ');
    } else if (code == 26) {
      for (int k = 0; k <= bytes[i + 1]; ++k) cell(bytes[i + 2]);
    } else if (code == 27) {
      attribute ^= 0x80;
    } else if (code >= 32) {
      cell(static_cast<uint8_t>(code));
    }
    d.endsOnNewLine = code == 24;
    i += used;
  }
  d.consumed = i;
  return d;
}

}  // namespace reference
