#include "vga.h"

#include <cstring>

#include "display_timing.h"
#include "host.h"

VgaState Vga;

namespace {

// Whether the last read of the input status register saw the retrace bit set; a read
// that would return the same value again sleeps until the bit changes, so a program
// that busy-polls the register does not burn a host core.
bool statusReadBefore = false;
bool lastStatusRetrace = false;
uint64_t statusTime = 0;  // the moment of the last read, as the program saw it

uint8_t ReadInputStatus() {
  uint64_t now = HostNow();
  if (now < statusTime) now = statusTime;
  bool retrace = timing::InRetrace(now);
  if (statusReadBefore && retrace == lastStatusRetrace) {
    uint64_t next = timing::NextRetraceTransition(now);
    HostWaitUntil(next);
    // The program would have seen the change at the transition itself, however late
    // the host wakes up.
    now = next;
    retrace = timing::InRetrace(now);
  }
  statusReadBefore = true;
  lastStatusRetrace = retrace;
  statusTime = now;
  // Bit 0 (display disabled) is set during the retrace as well.
  return retrace ? 0x09 : 0x00;
}

}  // namespace

uint8_t PortIn(uint16_t port) {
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

void PortOut(uint16_t port, uint8_t value) {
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
        std::memcpy(Vga.dac[Vga.dacWriteIndex], Vga.dacWriteLatch, 3);
        Vga.dacWriteComponent = 0;
        ++Vga.dacWriteIndex;
        ++Vga.dacWrites;
      }
      break;
    default:
      break;
  }
}

void VgaReset() {
  std::memset(&Vga, 0, sizeof Vga);
  statusReadBefore = false;
  lastStatusRetrace = false;
  statusTime = 0;
}
