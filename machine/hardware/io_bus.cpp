#include "io_bus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

uint8_t FloatingBus(uint16_t) { return 0xFF; }
void NoDevice(uint16_t, uint8_t) {}

int handlerCount = 1;

}  // namespace

PortHandler IoBusHandlers[kMaxPortHandlers] = {{FloatingBus, NoDevice}};
uint8_t IoBusOwner[65536];

void IoBusReset() {
  std::memset(IoBusOwner, 0, sizeof IoBusOwner);
  handlerCount = 1;
}

void IoBusClaim(uint16_t first, uint16_t last, PortReader in, PortWriter out) {
  int slot = 1;
  while (slot < handlerCount && (IoBusHandlers[slot].in != in || IoBusHandlers[slot].out != out)) ++slot;
  if (slot == handlerCount) {
    if (handlerCount == kMaxPortHandlers) {
      // A fixed set of blocks claims a fixed set of handlers: more is a mistake in the machine.
      std::fprintf(stderr, "I/O bus: more than %d port handlers\n", kMaxPortHandlers - 1);
      std::abort();
    }
    IoBusHandlers[handlerCount++] = {in, out};
  }
  for (uint32_t port = first; port <= last; ++port) IoBusOwner[port] = static_cast<uint8_t>(slot);
}
