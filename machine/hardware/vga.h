// The emulated VGA card: video memory, the DAC, the attribute controller's palette,
// the CRTC cursor and the input status register. Only hardware state lives here; the
// program reaches the DAC and the status register through the I/O bus (their port
// logic is in vga_ports), and the BIOS services that program the card are in bios_video.
#pragma once
#include <cstdint>

constexpr uint32_t kGraphicsWindowSize = 65536;  // segment 0xA000; the first 64,000 bytes show
constexpr uint32_t kGraphicsVisibleSize = 64000;
constexpr uint32_t kTextColumns = 80;
constexpr uint32_t kTextRows = 25;
constexpr uint32_t kTextPageSize = kTextColumns * kTextRows * 2;  // segment 0xB800, 4000 bytes

enum class VideoMode : uint8_t { Text80x25 = 0x03, Graphics320x200 = 0x13 };

struct VgaState {
  VideoMode mode;
  uint8_t graphics[kGraphicsWindowSize];
  uint8_t text[kTextPageSize];

  uint8_t dac[256][3];       // 6-bit components
  uint8_t dacReadIndex;
  uint8_t dacWriteIndex;
  uint8_t dacReadComponent;  // 0-2: which component the next data read returns
  uint8_t dacWriteComponent;
  uint8_t dacWriteLatch[3];  // the DAC commits an entry after its third component

  uint8_t attributePalette[16];  // attribute controller palette registers
  uint8_t colorSelect;           // attribute controller colour-select register

  uint16_t cursorOffset;     // CRTC cursor location, in cells from the page start
  uint8_t cursorStartLine;   // CRTC cursor start and end scan lines
  uint8_t cursorEndLine;
  bool cursorDisabled;
};

extern VgaState Vga;

// Video memory as the CPU sees it.
inline uint8_t* GraphicsWindow() { return Vga.graphics; }
inline uint8_t* TextBuffer() { return Vga.text; }

// Resets the card to power-on state and claims its ports on the I/O bus (which must
// have been reset before).
void VgaReset();
