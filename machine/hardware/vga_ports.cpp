// The VGA's ports on the I/O bus: the DAC, read and written a component at a time, and
// the input status register, which shows the vertical retrace.
#include "display_timing.h"
#include "host.h"
#include "io_bus.h"
#include "vga.h"

namespace {

// Whether the last read of the input status register saw the retrace bit set; a read
// that would return the same value again sleeps until the bit changes, so a program
// that busy-polls the register does not burn a host core.
bool statusReadBefore = false;
bool lastStatusRetrace = false;
uint64_t statusTime = 0;  // the moment of the last read, as the program saw it

uint8_t ReadInputStatus(uint16_t) {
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

void IgnoreWrite(uint16_t, uint8_t) {}

// 0x3C7: the DAC state on reads (3 while the DAC is in read mode), the read index on writes.
uint8_t ReadDacState(uint16_t) { return 0x03; }
void WriteDacReadIndex(uint16_t, uint8_t value) {
  Vga.dacReadIndex = value;
  Vga.dacReadComponent = 0;
}

// 0x3C8: the write index.
uint8_t ReadDacWriteIndex(uint16_t) { return Vga.dacWriteIndex; }
void WriteDacWriteIndex(uint16_t, uint8_t value) {
  Vga.dacWriteIndex = value;
  Vga.dacWriteComponent = 0;
}

// 0x3C9: the data, a component at a time; each index moves on after its third.
uint8_t ReadDacData(uint16_t) {
  uint8_t value = Vga.dac[Vga.dacReadIndex][Vga.dacReadComponent];
  if (++Vga.dacReadComponent == 3) {
    Vga.dacReadComponent = 0;
    ++Vga.dacReadIndex;
  }
  return value;
}
void WriteDacData(uint16_t, uint8_t value) {
  Vga.dacWriteLatch[Vga.dacWriteComponent] = value & 0x3F;
  if (++Vga.dacWriteComponent == 3) {
    Vga.dac[Vga.dacWriteIndex][0] = Vga.dacWriteLatch[0];
    Vga.dac[Vga.dacWriteIndex][1] = Vga.dacWriteLatch[1];
    Vga.dac[Vga.dacWriteIndex][2] = Vga.dacWriteLatch[2];
    Vga.dacWriteComponent = 0;
    ++Vga.dacWriteIndex;
  }
}

}  // namespace

void VgaClaimPorts() {
  statusReadBefore = false;
  lastStatusRetrace = false;
  statusTime = 0;
  IoBusClaim(0x3C7, 0x3C7, ReadDacState, WriteDacReadIndex);
  IoBusClaim(0x3C8, 0x3C8, ReadDacWriteIndex, WriteDacWriteIndex);
  IoBusClaim(0x3C9, 0x3C9, ReadDacData, WriteDacData);
  IoBusClaim(0x3DA, 0x3DA, ReadInputStatus, IgnoreWrite);
}
