// The BIOS's beep on the PC speaker: it sets the timer's channel 2 to the tone, opens
// the speaker's gate, waits out the beep's length and closes the gate again. The
// program goes on only after the beep, so the beep's length is machine time that
// passes.
#pragma once
#include <cstdint>

// The bell of the teletype output (code 7): about 896 Hz for 31/64 s.
constexpr uint16_t kBellDivisor = 1331;
constexpr uint64_t kBellMicroseconds = 484'375;
// The keyboard interrupt's beep for a key that did not fit in the full buffer: a short
// high one, about 1760 Hz for 1/16 s.
constexpr uint16_t kKeyLostDivisor = 678;
constexpr uint64_t kKeyLostMicroseconds = 62'500;

// Sounds kPitClockHz / divisor for that long, then leaves port 0x61 as it found it.
void BiosBeep(uint16_t divisor, uint64_t microseconds);

// The bell, as the teletype output rings it for code 7.
void BiosBell();
