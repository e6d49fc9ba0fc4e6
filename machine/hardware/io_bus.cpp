#include "io_bus.h"

#include <cstdio>
#include <cstdlib>

namespace {

uint8_t FloatingBus(uint16_t) { return 0xFF; }
void NoDevice(uint16_t, uint8_t) {}

int handlerCount = 1;

// The claimed ranges, so that a reset (before every fuzz input, say) clears those few
// entries instead of the whole table.
struct Claim {
  uint16_t first, last;
};
constexpr int kMaxClaims = 32;
Claim claims[kMaxClaims];
int claimCount = 0;

[[noreturn]] void TooMany(const char* what) {
  // A fixed set of blocks claims a fixed set of ports: more is a mistake in the machine.
  std::fprintf(stderr, "I/O bus: too many %s\n", what);
  std::abort();
}

}  // namespace

PortHandler IoBusHandlers[kMaxPortHandlers] = {{FloatingBus, NoDevice}};
uint8_t IoBusOwner[65536];

void IoBusReset() {
  for (int i = 0; i < claimCount; ++i)
    for (uint32_t port = claims[i].first; port <= claims[i].last; ++port) IoBusOwner[port] = 0;
  claimCount = 0;
  handlerCount = 1;
}

void IoBusClaim(uint16_t first, uint16_t last, PortReader in, PortWriter out) {
  int slot = 1;
  while (slot < handlerCount && (IoBusHandlers[slot].in != in || IoBusHandlers[slot].out != out)) ++slot;
  if (slot == handlerCount) {
    if (handlerCount == kMaxPortHandlers) TooMany("port handlers");
    IoBusHandlers[handlerCount++] = {in, out};
  }
  int claim = 0;
  while (claim < claimCount && (claims[claim].first != first || claims[claim].last != last)) ++claim;
  if (claim == claimCount) {
    if (claimCount == kMaxClaims) TooMany("claims");
    claims[claimCount++] = {first, last};
  }
  for (uint32_t port = first; port <= last; ++port) IoBusOwner[port] = static_cast<uint8_t>(slot);
}
