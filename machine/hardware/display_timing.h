// Timing of the emulated VGA display: a 25.175 MHz dot clock, 800 dots a line and
// 449 lines a frame give the 70.086 Hz refresh of both mode 13h and mode 3.
// Machine time is counted in dot-clock ticks from power-on.
#pragma once
#include <cstdint>

namespace timing {

constexpr uint64_t kDotClockHz = 25'175'000;
constexpr uint64_t kDotsPerLine = 800;
constexpr uint64_t kLinesPerFrame = 449;
constexpr uint64_t kTicksPerFrame = kDotsPerLine * kLinesPerFrame;  // 359,200
// The vertical sync pulse covers lines 412 and 413 of every frame.
constexpr uint64_t kRetraceStart = 412 * kDotsPerLine;
constexpr uint64_t kRetraceEnd = 414 * kDotsPerLine;

constexpr bool InRetrace(uint64_t t) {
  uint64_t inFrame = t % kTicksPerFrame;
  return inFrame >= kRetraceStart && inFrame < kRetraceEnd;
}

// The first moment after t at which the retrace bit changes.
constexpr uint64_t NextRetraceTransition(uint64_t t) {
  uint64_t frame = t - t % kTicksPerFrame;
  uint64_t inFrame = t % kTicksPerFrame;
  if (inFrame < kRetraceStart) return frame + kRetraceStart;
  if (inFrame < kRetraceEnd) return frame + kRetraceEnd;
  return frame + kTicksPerFrame + kRetraceStart;
}

// Vertical retraces that have begun by time t.
constexpr uint64_t RetracesSoFar(uint64_t t) {
  return t < kRetraceStart ? 0 : (t - kRetraceStart) / kTicksPerFrame + 1;
}

constexpr uint64_t FrameNumber(uint64_t t) { return t / kTicksPerFrame; }

constexpr uint64_t TicksFromMicroseconds(uint64_t us) { return us * 1007 / 40; }  // 25.175 ticks a µs
constexpr uint64_t MicrosecondsFromTicks(uint64_t ticks) { return ticks * 40 / 1007; }
constexpr uint64_t TicksFromNanoseconds(uint64_t ns) { return ns / 40000 * 1007 + ns % 40000 * 1007 / 40000; }
constexpr uint64_t NanosecondsFromTicks(uint64_t ticks) { return ticks / 1007 * 40000 + ticks % 1007 * 40000 / 1007; }

// Text-mode blinking as the VGA does it: the cursor flips every 8 frames, blinking
// characters every 16.
constexpr bool CursorPhaseOn(uint64_t t) { return ((FrameNumber(t) >> 3) & 1) == 0; }
constexpr bool BlinkPhaseOn(uint64_t t) { return ((FrameNumber(t) >> 4) & 1) == 0; }

}  // namespace timing
