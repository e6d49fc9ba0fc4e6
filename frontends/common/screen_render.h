// Turns the emulated VGA state into host pixels, the way the monitor shows it: mode 13h
// through the DAC, text mode as 720x400 with 9-dot cells. The headless screenshots and
// the window frontend both draw through here, so they show the same pixels.
#pragma once
#include <cstdint>

#include "vga.h"

constexpr int kMaxScreenWidth = 720;
constexpr int kMaxScreenHeight = 400;

struct ScreenImage {
  int width;
  int height;
  uint32_t pixels[kMaxScreenWidth * kMaxScreenHeight];  // 0xAARRGGBB, row by row
};

// An 8-bit colour channel from a 6-bit DAC component.
constexpr uint8_t ExpandDacComponent(uint8_t v) {
  return static_cast<uint8_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
}

// The DAC's 256 entries as host colours (0xFFRRGGBB). The array is kept until the DAC
// changes, so it is valid until the next call.
const uint32_t* DacColours(const VgaState& vga);
// The sixteen text colours as the monitor shows them: each through the attribute
// controller's palette register (colour select giving the top bits) to its DAC entry.
void TextColours(const VgaState& vga, uint32_t colours[16]);

// Renders the visible screen at machine time `now` (which decides the blink and cursor
// phases of text mode).
void RenderScreen(const VgaState& vga, uint64_t now, ScreenImage* image);
