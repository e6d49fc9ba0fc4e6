// boardad's whole program in-process for its tests, under AdTestHost (test_host.h):
// emulated time, keys handed in after chosen frames, a look after every frame.
#pragma once
#include <gtest/gtest.h>

#include "bios_keyboard.h"
#include "test_host.h"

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
