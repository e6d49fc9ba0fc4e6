// Video BIOS services (interrupt 0x10) over the emulated VGA card.
#pragma once
#include <cstdint>

// The BIOS data area's video part as before any mode set: page 0, every cursor at the
// top left. The card itself is VgaReset's.
void BiosVideoReset();

// Function 0: set video mode 0x03 or 0x13. Clears video memory, homes the cursor and
// loads the mode's default palette. Other modes are not provided and change nothing.
void BiosSetVideoMode(uint8_t mode);

// Function 0x02: cursor of `page` to row and column, both counted from 0.
void BiosSetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
// Function 0x03: the cursor of `page`, counted from 0.
void BiosGetCursorPosition(uint8_t page, uint8_t* row, uint8_t* column);

struct BiosVideoState {
  uint8_t mode;
  uint8_t columns;
  uint8_t activePage;
};
// Function 0x0F: current mode, text columns and the active display page.
BiosVideoState BiosGetVideoState();

// Function 0x11, AL = 0x30: pointer to a character table. Selector 1 is the current
// graphics character table (8x8 after a mode-0x13 set), 2 the ROM 8x14 table (given
// here as the 8x16 one), 3 the ROM 8x8 table, 6 the ROM 8x16 table.
const uint8_t* BiosGetFontPointer(uint8_t selector);
