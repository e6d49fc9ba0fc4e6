// An in-process machine for boardad's tests: emulated time, keys handed in after chosen
// frames, and a look at the machine after every frame.
//
// boardad checks the keyboard exactly once a frame while the 256-colour mode is on, and
// reads it once, in text mode, at the end; so every check in graphics mode closes a frame.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "bios_keyboard.h"
#include "test_host.h"

class AdTestHost : public TestHost {
 public:
  void ServiceInput() override;

  int frames = 0;                              // frames completed so far
  uint64_t frameEndTime = 0;                   // machine time of the last frame's key check
  std::function<void(int frame)> onFrame;      // called at the key check that ends each frame
  std::multimap<int, KeyStroke> keysAfterFrame;  // put into the buffer at that frame's key check
};

// Resets the machine and boardad's variables and makes a fresh host active.
class AdMachine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the whole program; its exit status (0 when the entry returns).
  int RunBoardAd();

  AdTestHost host;
};

constexpr KeyStroke kEscKey = MakeKey(0x01, 27);
constexpr KeyStroke kSpaceKey = MakeKey(0x39, ' ');
