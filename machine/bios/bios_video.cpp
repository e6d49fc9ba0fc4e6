/*
 * Emulates the BIOS video services over the shared Vga state. Setting mode 0x13 or 0x03 clears the
 * screen, loads the DAC and attribute palette, and puts the cursor at the top left of page 0.
 * Cursor positions are kept per page, and only the active page's position drives the hardware
 * cursor offset.
 */
#include "bios_video.h"

#include <cstring>

#include "vga.h"
#include "vga_rom.h"

namespace {

// What the BIOS programs into the attribute controller for the 16-colour text mode:
// colours 0-5 and 7 straight, 6 through the brown entry 0x14, 8-15 to 0x38-0x3F.
constexpr uint8_t kTextAttributePalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Cursor row and column per display page, as the BIOS data area keeps them.
uint8_t cursorRow[8];
uint8_t cursorColumn[8];
// Only BiosSetVideoMode and BiosVideoReset change it, and both set it to 0.
uint8_t activePage;

// Zeroes the whole DAC before copying, so entries past `entries` read zero, then rewinds the read
// and write index registers.
void LoadDac(const uint8_t* palette, int entries) {
  std::memset(Vga.dac, 0, sizeof Vga.dac);
  std::memcpy(Vga.dac, palette, static_cast<size_t>(entries) * 3);
  Vga.dacWriteIndex = 0;
  Vga.dacWriteComponent = 0;
  Vga.dacReadIndex = 0;
  Vga.dacReadComponent = 0;
}

// The offset counts cells, not bytes: row times kTextColumns plus column.
void UpdateHardwareCursor() {
  Vga.cursorOffset = static_cast<uint16_t>(cursorRow[activePage] * kTextColumns + cursorColumn[activePage]);
}

}  // namespace

void BiosSetVideoMode(uint8_t mode) {
  // Bit 7 is masked off, so 0x83 sets mode 3.
  mode &= 0x7F;
  if (mode == 0x13) {
    Vga.mode = VideoMode::Graphics320x200;
    std::memset(Vga.graphics, 0, sizeof Vga.graphics);
    LoadDac(VgaPalette256, 256);
    for (int i = 0; i < 16; ++i) Vga.attributePalette[i] = static_cast<uint8_t>(i);
  } else if (mode == 0x03) {
    Vga.mode = VideoMode::Text80x25;
    for (uint32_t i = 0; i < kTextPageSize; i += 2) {
      Vga.text[i] = ' ';
      Vga.text[i + 1] = 0x07;
    }
    LoadDac(VgaPaletteEga64, 64);
    std::memcpy(Vga.attributePalette, kTextAttributePalette, sizeof kTextAttributePalette);
    Vga.cursorStartLine = 13;
    Vga.cursorEndLine = 14;
    Vga.cursorDisabled = false;
  } else {
    return;
  }
  Vga.colorSelect = 0;
  activePage = 0;
  std::memset(cursorRow, 0, sizeof cursorRow);
  std::memset(cursorColumn, 0, sizeof cursorColumn);
  UpdateHardwareCursor();
}

void BiosSetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  // Page numbers wrap to 0-7, so page 9 sets page 1.
  page &= 7;
  cursorRow[page] = row;
  cursorColumn[page] = column;
  if (page == activePage) UpdateHardwareCursor();
}

void BiosGetCursorPosition(uint8_t page, uint8_t* row, uint8_t* column) {
  page &= 7;
  *row = cursorRow[page];
  *column = cursorColumn[page];
}

BiosVideoState BiosGetVideoState() {
  BiosVideoState s;
  s.mode = static_cast<uint8_t>(Vga.mode);
  // Every mode but text reports 40 columns.
  s.columns = Vga.mode == VideoMode::Text80x25 ? 80 : 40;
  s.activePage = activePage;
  return s;
}

void BiosVideoReset() {
  activePage = 0;
  std::memset(cursorRow, 0, sizeof cursorRow);
  std::memset(cursorColumn, 0, sizeof cursorColumn);
}

// Selectors 2 and 6 give the 8x16 font; every other one gives the 8x8.
const uint8_t* BiosGetFontPointer(uint8_t selector) {
  switch (selector) {
    case 1:
    case 3:
      return VgaFont8x8;
    case 2:
    case 6:
      return VgaFont8x16;
    default:
      return VgaFont8x8;
  }
}
