/*
 * Resets host time, key queue and machine so each input starts alike.
 */
#include "fuzz_host.h"

#include "machine.h"

void StartMachine(FuzzHost* host) {
  host->now = 0;
  host->keys.clear();
  ActiveHost = host;
  ResetMachine();
}
