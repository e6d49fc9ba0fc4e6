#include "crunched_screen.h"

#include <cstring>

#include "bios_video.h"
#include "palette.h"
#include "vga.h"

namespace {

// Positions are wider than the 16-bit destination: a long screen that runs off the page
// must stay off it, not wrap round to the top.
inline void PutCell(uint8_t* page, uint32_t* position, uint8_t character, uint8_t attribute) {
  if (*position <= kTextPageSize - 2) {
    page[*position] = character;
    page[*position + 1] = attribute;
  }
  *position += 2;
}

}  // namespace

void DrawCrunchedScreen(const uint8_t* source, uint16_t destination, uint16_t length) {
  uint8_t* page = TextBuffer();
  uint8_t attribute = 0;
  uint32_t position = destination;
  uint32_t lineStart = destination;
  uint32_t i = 0;
  while (i < length) {
    uint8_t code = source[i];
    if (code <= 15) {
      attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
    } else if (code <= 23) {
      attribute = static_cast<uint8_t>((attribute & 0x8F) | ((code - 16) << 4));
    } else if (code == 24) {
      lineStart += 160;
      position = lineStart;
    } else if (code == 25) {
      if (i + 1 >= length) return;  // the count lies past the end: the run is dropped
      for (int k = 0; k <= source[i + 1]; ++k) PutCell(page, &position, ' ', attribute);
      i += 2;
      continue;
    } else if (code == 26) {
      if (i + 2 >= length) return;
      for (int k = 0; k <= source[i + 1]; ++k) PutCell(page, &position, source[i + 2], attribute);
      i += 3;
      continue;
    } else if (code == 27) {
      attribute ^= 0x80;
    } else if (code >= 32) {
      PutCell(page, &position, code, attribute);
    }
    ++i;
  }
}

void ScrollWipe() {
  uint8_t* page = TextBuffer();
  constexpr uint32_t kRowBytes = kTextColumns * 2;
  for (uint32_t step = 1; step <= kTextRows; ++step) {
    // Each row down one, from the bottom up, so no row is overwritten before it moved.
    for (uint32_t row = kTextRows - 1; row >= 1; --row)
      std::memcpy(page + row * kRowBytes, page + (row - 1) * kRowBytes, kRowBytes);
    std::memset(page, 0, kRowBytes);
    WaitRetrace();
  }
}

void PlaceEndCursor() {
  BiosVideoState state = BiosGetVideoState();
  BiosSetCursorPosition(state.activePage, 22, 1);
}
