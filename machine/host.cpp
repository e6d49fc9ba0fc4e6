/*
 * Helpers forward to the active host unchecked, so it must be set first.
 */
#include "host.h"

Host* ActiveHost = nullptr;

uint64_t HostNow() { return ActiveHost->Now(); }
void HostWaitUntil(uint64_t ticks) { ActiveHost->WaitUntil(ticks); }
