#include "boardad_machine.h"

#include "board_ad.h"
#include "dos_runtime.h"
#include "machine.h"
#include "vga.h"

void AdTestHost::ServiceInput() {
  if (Vga.mode != VideoMode::Graphics320x200) return;
  ++frames;
  frameEndTime = now;
  if (onFrame) onFrame(frames);
  auto [first, last] = keysAfterFrame.equal_range(frames);
  for (auto it = first; it != last; ++it) KeyboardPut(it->second);
}

void AdMachine::SetUp() {
  ActiveHost = &host;
  ResetMachine();
  ResetBoardAd();
}

void AdMachine::TearDown() { ActiveHost = nullptr; }

int AdMachine::RunBoardAd() {
  try {
    BoardAdMain();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return 0;
}
