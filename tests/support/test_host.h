// The in-process host that tests, fuzz targets and benchmarks run the machine under:
// emulated time that passes only when the program waits, keys from a queue, nothing
// shown, and an end with status 97 (as the headless frontend's) when the program waits for a key that can never
// come.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "bios_keyboard.h"
#include "host.h"

class TestHost : public Host {
 public:
  // The status a run ends with when it asks for a key that never comes.
  static constexpr int kKeysRanOut = 97;

  uint64_t Now() override { return now; }
  void WaitUntil(uint64_t ticks) override {
    if (beforeWait) beforeWait(ticks);
    if (ticks > now) now = ticks;
    ++waits;
  }
  // Moves queued keys into the keyboard buffer while it has room.
  void ServiceInput() override {
    while (!keys.empty() && KeyboardCount() < kKeyBufferSlots - 1) {
      KeyboardPut(keys.front());
      keys.pop_front();
    }
  }
  // No key can come any more: the program would wait for ever.
  void WaitForInput() override;
  void AtExit(int) override {}

  // Power-on: this host, with time at 0, no keys and no hook, becomes the active host
  // and the machine is reset.
  void Start();

  uint64_t now = 0;
  int waits = 0;
  std::function<void(uint64_t ticks)> beforeWait;  // a look at the machine before time passes
  std::deque<KeyStroke> keys;
};

// The host for boardad run whole: keys handed in after chosen frames, and a look at the
// machine after every frame. boardad checks the keyboard exactly once a frame while the
// 256-colour mode is on, and reads it once, in text mode, at the end; so every check in
// graphics mode closes a frame.
class AdTestHost : public TestHost {
 public:
  void ServiceInput() override;

  int frames = 0;                                // frames completed so far
  uint64_t frameEndTime = 0;                     // machine time of the last frame's key check
  std::function<void(int frame)> onFrame;        // called at the key check that ends each frame
  std::multimap<int, KeyStroke> keysAfterFrame;  // put into the buffer at that frame's key check
};

// Makes a fresh TestHost active and resets the machine and the console for one test.
class MachineFixture {
 public:
  MachineFixture();
  ~MachineFixture();
  TestHost host;
};
