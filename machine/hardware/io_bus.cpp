#include "io_bus.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The claimed ranges, so that a reset (before every fuzz input, say) clears those few
// entries instead of the whole table.
struct Claim {
  uint16_t first, last;
};
constexpr int kMaxClaims = 32;
Claim claims[kMaxClaims];
int claimCount = 0;

}  // namespace

PortOwner IoBusOwner[65536];

void IoBusReset() {
  for (int i = 0; i < claimCount; ++i)
    for (uint32_t port = claims[i].first; port <= claims[i].last; ++port) IoBusOwner[port] = PortOwner::None;
  claimCount = 0;
}

void IoBusClaim(uint16_t first, uint16_t last, PortOwner owner) {
  int claim = 0;
  while (claim < claimCount && (claims[claim].first != first || claims[claim].last != last)) ++claim;
  if (claim == claimCount) {
    if (claimCount == kMaxClaims) {
      // A fixed set of blocks claims a fixed set of ports: more is a mistake in the machine.
      std::fprintf(stderr, "I/O bus: too many claims\n");
      std::abort();
    }
    claims[claimCount++] = {first, last};
  }
  for (uint32_t port = first; port <= last; ++port) IoBusOwner[port] = owner;
}
