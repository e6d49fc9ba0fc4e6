// The machine under a fuzz target: an in-process host with emulated time, keys from a
// queue, and an end when the queue runs dry (the program would wait for ever).
#pragma once
#include <cstdint>
#include <deque>

#include "bios_keyboard.h"
#include "dos_runtime.h"
#include "host.h"

class FuzzHost : public Host {
 public:
  uint64_t Now() override { return now; }
  void WaitUntil(uint64_t ticks) override {
    if (ticks > now) now = ticks;
  }
  void ServiceInput() override {
    while (!keys.empty() && KeyboardCount() < kKeyBufferSlots - 1) {
      KeyboardPut(keys.front());
      keys.pop_front();
    }
  }
  void WaitForInput() override { ExitProgram(kKeysRanOut); }
  void AtExit(int) override {}

  // The status a run ends with when it asks for a key that never comes.
  static constexpr int kKeysRanOut = 124;

  uint64_t now = 0;
  std::deque<KeyStroke> keys;
};

// Power-on state for the next input: the machine reset and `host` the active host with
// an empty queue.
void StartMachine(FuzzHost* host);
