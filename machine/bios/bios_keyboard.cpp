#include "bios_keyboard.h"

#include "host.h"
#include "machine_speed.h"

namespace {

KeyStroke ring[kKeyBufferSlots];
int head = 0;  // next to take
int tail = 0;  // next free
bool breakPending = false;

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
    if (ActiveHost) ActiveHost->Bell();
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
