// A slow decoder of run-length text screens that the fuzz targets hold the real one
// against: it reads the code table literally, on an unbounded page, draws the cells that
// fall on the 80x25 page and notes how far the others went.
#pragma once
#include <cstddef>
#include <cstdint>

namespace reference {

struct Decoding {
  size_t consumed = 0;     // bytes that complete codes used
  size_t cells = 0;        // cells written, on the page or not
  long long lowestCell = 0, highestCell = 0;  // byte offsets of the cells written; never wrap
  int longestLine = 0;     // most cells between two new-line codes (or the ends)
  bool endsOnNewLine = false;
};

// Draws onto `page` (4000 bytes) when it is not null.
Decoding Decode(const uint8_t* bytes, size_t length, long long destination, uint8_t* page);

}  // namespace reference
