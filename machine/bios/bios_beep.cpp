#include "bios_beep.h"

#include "display_timing.h"
#include "host.h"
#include "io_bus.h"

void BiosBeep(uint16_t divisor, uint64_t microseconds) {
  PortOut(0x43, 0xB6);  // channel 2, low byte then high byte, mode 3 (square wave), binary
  PortOut(0x42, static_cast<uint8_t>(divisor & 0xFF));
  PortOut(0x42, static_cast<uint8_t>(divisor >> 8));
  uint8_t saved = PortIn(0x61);
  PortOut(0x61, saved | 0x03);  // the timer's gate and the speaker's data on
  HostWaitUntil(HostNow() + timing::TicksFromMicroseconds(microseconds));
  PortOut(0x61, saved);
}

void BiosBell() { BiosBeep(kBellDivisor, kBellMicroseconds); }
