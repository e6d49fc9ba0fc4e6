// The PC speaker and what drives it: channel 2 of the programmable interval timer
// (count on port 0x42, mode on 0x43) makes the tone, and port 0x61 bit 0 (the timer's
// gate) and bit 1 (the speaker's data enable) let it through. Only that much of the
// timer is modelled: channels 0 and 1 and reading counts back are not.
//
// A host hears the speaker through its changes: every time what the speaker plays
// changes, the block notes the machine time, on or off and the tone's divisor in a
// small ring that the host takes them from.
#pragma once
#include <cstdint>

// The timer's input clock.
constexpr uint32_t kPitClockHz = 1'193'182;

struct SpeakerChange {
  uint64_t time;     // machine time, dot-clock ticks
  bool on;           // a square wave sounds from `time` on
  uint16_t divisor;  // while on: the tone is kPitClockHz / divisor (0 counts as 65,536)
};

// The tone of a divisor, in Hz.
constexpr double SpeakerHz(uint16_t divisor) {
  return static_cast<double>(kPitClockHz) / (divisor == 0 ? 65536.0 : divisor);
}

// Changes the ring keeps; a host that listens takes them at each of its calls, so a
// few are plenty. When it is full the oldest goes.
constexpr int kSpeakerChangeSlots = 32;

// Takes the oldest change not taken yet. False when there is none.
bool SpeakerTakeChange(SpeakerChange* change);

// Whether the speaker sounds now, and with which divisor.
bool SpeakerOn(uint16_t* divisor = nullptr);

// Silent, the timer's channel 2 unprogrammed, no change waiting; claims ports 0x42,
// 0x43 and 0x61 on the I/O bus (which must have been reset before).
void SpeakerReset();

// The ports the block is wired to, and its answers on them (out of line: a beep is a
// handful of port writes).
constexpr bool SpeakerDecodesPort(uint16_t port) { return port == 0x42 || port == 0x43 || port == 0x61; }
uint8_t SpeakerPortIn(uint16_t port);
void SpeakerPortOut(uint16_t port, uint8_t value);
