/*
 * One claim flag per block: reset clears every flag, claim sets one.
 */
#include "io_bus.h"

bool IoBusClaimed[static_cast<int>(PortOwner::Count)];

void IoBusReset() {
  for (bool& claimed : IoBusClaimed) claimed = false;
}

void IoBusClaim(PortOwner owner) { IoBusClaimed[static_cast<int>(owner)] = true; }
