#include "machine_speed.h"

#include "display_timing.h"
#include "host.h"

namespace {
uint32_t frameRate = kDefaultFrameRate;
uint64_t nextFrameSlot = 0;
}  // namespace

void MachineSetFrameRate(uint32_t framesPerSecond) { frameRate = framesPerSecond; }
uint32_t MachineFrameRate() { return frameRate; }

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

void MachineSpeedReset() {
  frameRate = kDefaultFrameRate;
  nextFrameSlot = 0;
}
