#include "bios_keyboard.h"

#include "display_timing.h"
#include "host.h"

namespace {

KeyStroke ring[kKeyBufferSlots];
int head = 0;  // next to take
int tail = 0;  // next free
bool breakPending = false;

uint32_t frameRate = 35;
uint64_t nextFrameSlot = 0;

bool Empty() { return head == tail; }

KeyStroke Take() {
  KeyStroke k = ring[head];
  head = (head + 1) % kKeyBufferSlots;
  return k;
}

// A program of the day that polled the keyboard once a frame could not draw more than
// so many frames a second; the machine holds each check back to that pace.
void PaceMachine() {
  if (frameRate == 0) {
    ActiveHost->FreeRun();
    return;
  }
  uint64_t period = timing::kDotClockHz / frameRate;
  uint64_t now = HostNow();
  if (now < nextFrameSlot) {
    HostWaitUntil(nextFrameSlot);
    nextFrameSlot += period;
  } else {
    // Fell behind (or first check): pace from now rather than catching up in a burst.
    nextFrameSlot = now + period;
  }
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
  nextFrameSlot = 0;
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

void MachineSetFrameRate(uint32_t framesPerSecond) { frameRate = framesPerSecond; }
uint32_t MachineFrameRate() { return frameRate; }

bool BreakPending() { return breakPending; }
void ClearBreak() { breakPending = false; }
