// The emulated VGA card: video memory, the DAC, the attribute controller's palette,
// the CRTC cursor and the input status register. Only hardware state lives here; the
// BIOS services that program it are in bios_video.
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
  uint32_t dacWrites;        // bumped on every committed entry, so presenters know to refresh

  uint8_t attributePalette[16];  // attribute controller palette registers
  uint8_t colorSelect;           // attribute controller colour-select register

  uint16_t cursorOffset;     // CRTC cursor location, in cells from the page start
  uint8_t cursorStartLine;   // CRTC cursor start and end scan lines
  uint8_t cursorEndLine;
  bool cursorDisabled;

};

extern VgaState Vga;

// The input status register (port 0x3DA): bit 3 while the vertical retrace runs.
uint8_t ReadInputStatus();

// Port I/O as the CPU sees it. Inline: a palette fade is some 100,000 DAC accesses.
inline uint8_t PortIn(uint16_t port) {
  switch (port) {
    case 0x3C9: {
      uint8_t value = Vga.dac[Vga.dacReadIndex][Vga.dacReadComponent];
      if (++Vga.dacReadComponent == 3) {
        Vga.dacReadComponent = 0;
        ++Vga.dacReadIndex;
      }
      return value;
    }
    case 0x3C7:  // DAC state: 3 while the DAC is in read mode
      return 0x03;
    case 0x3C8:
      return Vga.dacWriteIndex;
    case 0x3DA:
      return ReadInputStatus();
    default:
      return 0xFF;
  }
}

inline void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C7:
      Vga.dacReadIndex = value;
      Vga.dacReadComponent = 0;
      break;
    case 0x3C8:
      Vga.dacWriteIndex = value;
      Vga.dacWriteComponent = 0;
      break;
    case 0x3C9:
      Vga.dacWriteLatch[Vga.dacWriteComponent] = value & 0x3F;
      if (++Vga.dacWriteComponent == 3) {
        Vga.dac[Vga.dacWriteIndex][0] = Vga.dacWriteLatch[0];
        Vga.dac[Vga.dacWriteIndex][1] = Vga.dacWriteLatch[1];
        Vga.dac[Vga.dacWriteIndex][2] = Vga.dacWriteLatch[2];
        Vga.dacWriteComponent = 0;
        ++Vga.dacWriteIndex;
        ++Vga.dacWrites;
      }
      break;
    default:
      break;
  }
}

// Video memory as the CPU sees it.
inline uint8_t* GraphicsWindow() { return Vga.graphics; }
inline uint8_t* TextBuffer() { return Vga.text; }

// Resets the card to power-on state.
void VgaReset();
