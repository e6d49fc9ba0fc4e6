// Machine time in a GIF's units, hundredths of a second. A frame's delay is the
// difference of these at its start and the next frame's, each rounded from the start
// of the recording: every delay carries the remainder of the ones before, so a 35
// frames-a-second animation gets 3, 3, 3, 2, ... and the delays add up to the machine
// time of the recording within half a hundredth.
#pragma once
#include <cstdint>

#include "display_timing.h"

namespace capture {

constexpr uint64_t HundredthsFromTicks(uint64_t ticks) {
  return (ticks * 100 + timing::kDotClockHz / 2) / timing::kDotClockHz;
}

// Browsers show a delay of 0 or 1 as a tenth of a second: no frame is written shorter.
constexpr uint64_t kMinGifDelay = 2;

}  // namespace capture
