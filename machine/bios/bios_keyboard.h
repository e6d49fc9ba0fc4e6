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

// Puts a keystroke into the buffer as the keyboard interrupt does. False when full: the
// key is lost and the PC beeps (bios_beep.h), so the beep's length passes before this
// returns. A host that only wants to wait for room checks KeyboardCount first.
bool KeyboardPut(KeyStroke key);
// Ctrl+Break: the BIOS empties the buffer, stores a zero keystroke and sets its break
// flag, which the DOS runtime acts on at its next console input or output.
void KeyboardBreak();
int KeyboardCount();
// An empty buffer and no break.
void KeyboardReset();

// Service 0: waits for a keystroke and takes it out of the buffer.
KeyStroke BiosReadKey();
// Service 1: whether a keystroke is waiting; it stays in the buffer. Also where the
// emulated machine's speed shows: each check waits for its frame (machine_speed.h).
bool BiosCheckKey(KeyStroke* key);

// The break flag: whether a Ctrl+Break has been seen and not yet acted on.
bool BreakPending();
void ClearBreak();
