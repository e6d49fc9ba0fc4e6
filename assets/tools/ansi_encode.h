// The converter's fourth step, the encoder: the painted rows as the shortest sequence of
// run-length codes it can find.
#pragma once
#include <cstdint>
#include <vector>

#include "ansi_paint.h"

namespace ansi {

// Run-length codes.
constexpr uint8_t kCodeNewLine = 24;
constexpr uint8_t kCodeSpaceRun = 25;
constexpr uint8_t kCodeCharRun = 26;
constexpr uint8_t kCodeBlink = 27;
constexpr uint8_t kCodeBackground = 16;  // 16-23: background 0-7

// The run-length bytes of the painting's rows destRow..lastRow, columns 1-80, starting
// with attribute 0. Cells skipped inside a row become spaces on black. The result sets
// a foreground before its first cell and ends on a new-line code; it is empty if
// nothing in those rows was written. `exactAttributes`: as in ConvertOptions.
std::vector<uint8_t> EncodeCrunched(const Painting& painting, int destRow, int lastRow,
                                    bool exactAttributes = false);

}  // namespace ansi
