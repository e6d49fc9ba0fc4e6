// The CPU's I/O port space. Each hardware block claims its ports at its reset; the bus
// keeps a small owner id per port, and IN and OUT hand the access to the owner's port
// functions through a switch. The compiler sees through the switch into each block's
// inline port code: a palette fade is some 150,000 DAC accesses of a few instructions
// each, too many for a call through a pointer apiece. An unclaimed port reads 0xFF
// (nothing drives the bus) and ignores writes.
#pragma once
#include <cstdint>

#include "vga_ports.h"

// The blocks that can own ports. A new block adds itself here, claims its ports at its
// reset, and gets a case in PortIn and PortOut below that calls its own port functions.
enum class PortOwner : uint8_t { None, VgaCard };

// A byte per port: small enough to keep in cache, and a reset clears only what was claimed.
extern PortOwner IoBusOwner[65536];

// No port claimed.
void IoBusReset();
// Ports first..last belong to `owner` from now on.
void IoBusClaim(uint16_t first, uint16_t last, PortOwner owner);

// Port I/O as the CPU sees it.
inline uint8_t PortIn(uint16_t port) {
  switch (IoBusOwner[port]) {
    case PortOwner::VgaCard: return VgaPortIn(port);
    case PortOwner::None: break;
  }
  return 0xFF;
}

inline void PortOut(uint16_t port, uint8_t value) {
  switch (IoBusOwner[port]) {
    case PortOwner::VgaCard: VgaPortOut(port, value); break;
    case PortOwner::None: break;
  }
}
