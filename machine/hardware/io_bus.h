// The CPU's I/O port space. Each hardware block claims its ports with handlers at its
// reset; IN and OUT go through the table to the block. An unclaimed port reads 0xFF
// (nothing drives the bus) and ignores writes.
#pragma once
#include <cstdint>

using PortReader = uint8_t (*)(uint16_t port);
using PortWriter = void (*)(uint16_t port, uint8_t value);

struct PortHandler {
  PortReader in;
  PortWriter out;
};

// Handler 0 is the empty bus; a port's entry in IoBusOwner picks its handler. A byte per
// port keeps the table small enough to clear at every reset.
constexpr int kMaxPortHandlers = 16;
extern PortHandler IoBusHandlers[kMaxPortHandlers];
extern uint8_t IoBusOwner[65536];

// No port claimed.
void IoBusReset();
// Ports first..last answer through `in` and `out` from now on.
void IoBusClaim(uint16_t first, uint16_t last, PortReader in, PortWriter out);

// Port I/O as the CPU sees it. Inline: a palette fade is some 100,000 DAC accesses.
inline uint8_t PortIn(uint16_t port) { return IoBusHandlers[IoBusOwner[port]].in(port); }
inline void PortOut(uint16_t port, uint8_t value) { IoBusHandlers[IoBusOwner[port]].out(port, value); }
