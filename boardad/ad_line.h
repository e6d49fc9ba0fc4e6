// One advertisement line under the moving background: the frame loop of the program.
#pragma once
#include <cstdint>

#include "pascal_string.h"

// The background's motion; the sequence gives it its start values, every frame of
// ShowAdLine draws from it and then moves it on.
struct RotoMotion {
  uint16_t centreU;  // texture column shown at the screen centre, 9 fraction bits
  uint16_t centreV;  // texture row shown at the screen centre, 8 fraction bits
  uint8_t angle;     // 256 steps a turn
  int8_t spin;       // added to angle every frame
  uint8_t zoom;      // texels a pixel = zoom / 256
  int8_t zoomStep;   // added to zoom every frame: +1 or -1
};
extern RotoMotion RotoState;

// The pseudo-random generator's state: zero at start like every variable, so the
// motion takes the same course at every run.
extern uint64_t RandomState;
// 0 to n - 1, every value equally likely; n at least 1.
uint16_t Random(uint16_t n);

// RotoState and RandomState back to zero, as at start.
void AdLineReset();

// Runs frames (background, motion, text, key poll) until a key has been seen or
// frameLimit - 1 frames have been shown.
void ShowAdLine(int16_t x, int16_t y, PascalString text, uint16_t frameLimit);
