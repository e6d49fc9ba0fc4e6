// The VGA's ports on the I/O bus: the DAC, read and written a component at a time
// (0x3C7-0x3C9), and the input status register (0x3DA), which shows the vertical
// retrace. The DAC's are inline, so that the bus's PortIn and PortOut reach them
// without a call.
#pragma once
#include <cstdint>

#include "vga.h"

// The ports the card is wired to.
constexpr bool VgaDecodesPort(uint16_t port) { return (port >= 0x3C7 && port <= 0x3C9) || port == 0x3DA; }

// Claims the card's ports on the I/O bus and forgets the status register's last read.
// Called by VgaReset.
void VgaClaimPorts();

// 0x3DA: bit 3 (and bit 0) while the vertical retrace runs. Out of line: it may let
// machine time pass.
uint8_t VgaReadInputStatus();

inline uint8_t VgaPortIn(uint16_t port) {
  switch (port) {
    case 0x3C9: {  // the data, a component at a time; the index moves on after its third
      uint8_t value = Vga.dac[Vga.dacReadIndex][Vga.dacReadComponent];
      if (++Vga.dacReadComponent == 3) {
        Vga.dacReadComponent = 0;
        ++Vga.dacReadIndex;
      }
      return value;
    }
    case 0x3C7: return 0x03;  // the DAC state: 3 while the DAC is in read mode
    case 0x3C8: return Vga.dacWriteIndex;
    case 0x3DA: return VgaReadInputStatus();
    default: return 0xFF;
  }
}

inline void VgaPortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C9:  // the data; the DAC commits an entry after its third component
      Vga.dacWriteLatch[Vga.dacWriteComponent] = value & 0x3F;
      if (++Vga.dacWriteComponent == 3) {
        Vga.dac[Vga.dacWriteIndex][0] = Vga.dacWriteLatch[0];
        Vga.dac[Vga.dacWriteIndex][1] = Vga.dacWriteLatch[1];
        Vga.dac[Vga.dacWriteIndex][2] = Vga.dacWriteLatch[2];
        Vga.dacWriteComponent = 0;
        ++Vga.dacWriteIndex;
      }
      break;
    case 0x3C7:  // the read index
      Vga.dacReadIndex = value;
      Vga.dacReadComponent = 0;
      break;
    case 0x3C8:  // the write index
      Vga.dacWriteIndex = value;
      Vga.dacWriteComponent = 0;
      break;
    default: break;  // the status register ignores writes
  }
}
