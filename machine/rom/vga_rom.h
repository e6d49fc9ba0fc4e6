// The VGA BIOS's character tables and default palettes, taken from a VGA BIOS ROM
// image at build time (see rom/extract_vga_rom.cpp).
#pragma once
#include <cstdint>

extern const uint8_t VgaFont8x8[2048];       // 8 bytes a glyph, codes 0-255
extern const uint8_t VgaFont8x16[4096];      // 16 bytes a glyph, codes 0-255
extern const uint8_t VgaPalette256[768];     // DAC contents after setting mode 0x13
extern const uint8_t VgaPaletteEga64[192];   // DAC entries 0-63 after setting mode 3
