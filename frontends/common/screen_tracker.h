// Decides when the window needs a new picture: the visible state of the emulated VGA
// (video memory, DAC, attribute palette, cursor, and the blink and cursor phases where
// they show) against the state last presented. Comparing state is far cheaper than
// rendering, so the window renders only when this says the picture changed.
#pragma once
#include <cstdint>
#include <vector>

#include "vga.h"

class ScreenTracker {
 public:
  // Whether the picture at machine time `now` differs from the one remembered.
  bool Changed(const VgaState& vga, uint64_t now) const;
  void Remember(const VgaState& vga, uint64_t now);
  // The next Changed is true whatever the state.
  void Forget() { valid_ = false; }
  // For a display that shows the cursor and blinking by itself (a terminal): their
  // phases are no change of the picture.
  void IgnorePhases() { phasesShown_ = false; }
  // Whether the video memory differs from the one remembered (the mode's visible part;
  // true in another mode or with nothing remembered). A palette change is no change here.
  bool MemoryChanged(const VgaState& vga) const;

  // The next moment after `now` at which the picture changes by itself (the cursor or
  // blinking characters flip); UINT64_MAX when nothing on the screen blinks.
  static uint64_t NextFlip(const VgaState& vga, uint64_t now);

 private:
  // The blink and cursor phases, only for what the screen shows.
  static uint8_t Phases(const VgaState& vga, uint64_t now);

  bool valid_ = false;
  bool phasesShown_ = true;
  VideoMode mode_{};
  std::vector<uint8_t> memory_;
  uint8_t dac_[256][3]{};
  uint8_t attributePalette_[16]{};
  uint8_t colorSelect_ = 0;
  uint16_t cursorOffset_ = 0;
  uint8_t cursorStartLine_ = 0;
  uint8_t cursorEndLine_ = 0;
  bool cursorDisabled_ = false;
  uint8_t phases_ = 0;
};
