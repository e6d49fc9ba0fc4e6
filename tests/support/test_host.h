// An in-process host for tests: emulated time, keys from a queue, nothing shown.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>

#include "bios_keyboard.h"
#include "host.h"

class TestHost : public Host {
 public:
  uint64_t Now() override { return now; }
  void WaitUntil(uint64_t ticks) override {
    if (beforeWait) beforeWait(ticks);
    if (ticks > now) now = ticks;
    ++waits;
  }
  void ServiceInput() override {
    while (!keys.empty() && KeyboardCount() < 15) {
      KeyboardPut(keys.front());
      keys.pop_front();
    }
  }
  // No key can come any more: the program would wait for ever.
  void WaitForInput() override;
  void AtExit(int) override {}

  uint64_t now = 0;
  int waits = 0;
  std::function<void(uint64_t ticks)> beforeWait;  // a look at the machine before time passes
  std::deque<KeyStroke> keys;
};

// Resets the machine and makes a fresh TestHost the active host for one test.
class MachineFixture {
 public:
  MachineFixture();
  ~MachineFixture();
  TestHost host;
};
