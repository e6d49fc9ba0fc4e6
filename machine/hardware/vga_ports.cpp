#include "vga_ports.h"

#include "display_timing.h"
#include "host.h"
#include "io_bus.h"

namespace {

// Whether the last read of the input status register saw the retrace bit set; a read
// that would return the same value again sleeps until the bit changes, so a program
// that busy-polls the register does not burn a host core.
bool statusReadBefore = false;
bool lastStatusRetrace = false;
uint64_t statusTime = 0;  // the moment of the last read, as the program saw it

}  // namespace

uint8_t VgaReadInputStatus() {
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

void VgaClaimPorts() {
  statusReadBefore = false;
  lastStatusRetrace = false;
  statusTime = 0;
  IoBusClaim(PortOwner::VgaCard);
}
