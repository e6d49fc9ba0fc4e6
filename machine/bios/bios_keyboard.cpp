#include "bios_keyboard.h"

#include "bios_beep.h"
#include "host.h"
#include "machine_speed.h"

namespace {

KeyStroke ring[kKeyBufferSlots];
int head = 0;  // next to take
int tail = 0;  // next free
bool breakPending = false;
bool beeping = false;  // the beep for a lost key is sounding

bool Empty() { return head == tail; }

KeyStroke Take() {
  KeyStroke k = ring[head];
  head = (head + 1) % kKeyBufferSlots;
  return k;
}

}  // namespace

bool KeyboardPut(KeyStroke key) {
  int next = (tail + 1) % kKeyBufferSlots;
  if (next == head) {
    // The interrupt handler beeps for the key it loses and returns only after the beep.
    // A key that a host delivers meanwhile (one that takes in input while time passes)
    // finds the buffer still full and is lost without a beep of its own: the handler
    // does not run again inside itself.
    if (!beeping) {
      beeping = true;
      BiosBeep(kKeyLostDivisor, kKeyLostMicroseconds);
      beeping = false;
    }
    return false;
  }
  ring[tail] = key;
  tail = next;
  return true;
}

void KeyboardBreak() {
  head = tail = 0;
  KeyboardPut(0);
  breakPending = true;
}

int KeyboardCount() { return (tail - head + kKeyBufferSlots) % kKeyBufferSlots; }

void KeyboardReset() {
  head = tail = 0;
  breakPending = false;
  beeping = false;
}

KeyStroke BiosReadKey() {
  for (;;) {
    ActiveHost->ServiceInput();
    if (!Empty()) return Take();
    ActiveHost->WaitForInput();
  }
}

bool BiosCheckKey(KeyStroke* key) {
  PaceMachine();
  ActiveHost->ServiceInput();
  if (Empty()) return false;
  if (key) *key = ring[head];
  return true;
}

bool BreakPending() { return breakPending; }
void ClearBreak() { breakPending = false; }
