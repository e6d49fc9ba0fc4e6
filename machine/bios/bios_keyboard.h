// The BIOS keyboard buffer and services (interrupt 0x16). Host frontends play the
// keyboard interrupt handler and put keystrokes in with KeyboardPut.
#pragma once
#include <cstdint>

// A keystroke as the BIOS stores it: scan code in the high byte, character in the low.
using KeyStroke = uint16_t;
constexpr KeyStroke MakeKey(uint8_t scan, uint8_t character) {
  return static_cast<KeyStroke>(scan << 8 | character);
}
constexpr uint8_t KeyScan(KeyStroke k) { return static_cast<uint8_t>(k >> 8); }
constexpr uint8_t KeyChar(KeyStroke k) { return static_cast<uint8_t>(k & 0xFF); }

// The buffer is a ring of 16 words in which the slot before the head stays free, so it
// holds 15 keystrokes; a key pressed into a full buffer is lost (the PC beeps).
constexpr int kKeyBufferSlots = 16;

// Puts a keystroke into the buffer as the keyboard interrupt does. False when full.
bool KeyboardPut(KeyStroke key);
// Ctrl+Break: the BIOS empties the buffer, stores a zero keystroke and raises the
// break interrupt, which the DOS runtime turns into a pending break.
void KeyboardBreak();
int KeyboardCount();
void KeyboardReset();

// Service 0: waits for a keystroke and takes it out of the buffer.
KeyStroke BiosReadKey();
// Service 1: whether a keystroke is waiting; it stays in the buffer. Also where the
// emulated machine's speed shows: see MachineSetFrameRate.
bool BiosCheckKey(KeyStroke* key);

// The speed of the emulated machine, as the frames a second that a program which
// checks the keyboard once a frame can draw; 0 runs as fast as the host can.
void MachineSetFrameRate(uint32_t framesPerSecond);
uint32_t MachineFrameRate();

// Whether a Ctrl+Break has been seen and not yet acted on.
bool BreakPending();
void ClearBreak();
