// A slow, plain decoder of run-length text screens for the tests: it follows the code
// table literally and records what a screen did besides the cells it wrote.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace crunch_reference {

struct Cell {
  uint8_t ch = 0;
  uint8_t attr = 0;
  bool written = false;
};

struct Decoded {
  std::array<Cell, 80 * 25> page{};
  size_t consumed = 0;          // bytes read before the decoding stopped
  bool endsOnNewLine = false;   // the last code read was 24
  bool cellBeforeForeground = false;  // a cell was written before any code 0-15
  bool usedBlinkOrReserved = false;   // codes 27-31
  int longestLine = 0;          // most cells written between two new-line codes
  bool leftPage = false;        // a cell fell past row 25

  const Cell& At(int row, int col) const { return page[static_cast<size_t>((row - 1) * 80 + col - 1)]; }
  // The characters of a row from a column on, as a string.
  std::string Text(int row, int col, int count) const {
    std::string s;
    for (int c = col; c < col + count && c <= 80; ++c) s += static_cast<char>(At(row, c).ch);
    return s;
  }
};

inline Decoded Decode(const uint8_t* bytes, size_t length, int destRow) {
  Decoded d;
  size_t lineStart = static_cast<size_t>(destRow - 1) * 80;
  size_t pos = lineStart;
  uint8_t attr = 0;
  bool foreground = false;
  int lineCells = 0;
  auto put = [&](uint8_t ch) {
    if (!foreground) d.cellBeforeForeground = true;
    if (pos < d.page.size())
      d.page[pos] = {ch, attr, true};
    else
      d.leftPage = true;
    ++pos;
    ++lineCells;
    if (lineCells > d.longestLine) d.longestLine = lineCells;
  };
  size_t i = 0;
  while (i < length) {
    uint8_t code = bytes[i];
    size_t used = 1;
    if (code < 16) {
      attr = static_cast<uint8_t>((attr & 0xF0) | code);
      foreground = true;
    } else if (code < 24) {
      attr = static_cast<uint8_t>((attr & 0x8F) | ((code - 16) << 4));
    } else if (code == 24) {
      lineStart += 160 / 2;
      pos = lineStart;
      lineCells = 0;
    } else if (code == 25) {
      if (i + 1 >= length) break;
      for (int k = 0; k <= bytes[i + 1]; ++k) put(' ');
      used = 2;
    } else if (code == 26) {
      if (i + 2 >= length) break;
      for (int k = 0; k <= bytes[i + 1]; ++k) put(bytes[i + 2]);
      used = 3;
    } else if (code == 27) {
      attr ^= 0x80;
      d.usedBlinkOrReserved = true;
    } else if (code < 32) {
      d.usedBlinkOrReserved = true;
    } else {
      put(code);
    }
    d.endsOnNewLine = code == 24;
    i += used;
  }
  d.consumed = i;
  return d;
}

}  // namespace crunch_reference
