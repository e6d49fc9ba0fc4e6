// The advertisement of the board KELMIRR: start-up, the eight lines in turn until a
// key is pressed, and the closing fade to the end screen.
#pragma once
#include <cstdint>

#include "pascal_string.h"

// Set by the frame loop when a keystroke is waiting; nothing clears it.
extern bool keySeen;

struct AdLine {
  int16_t x;  // the column handed to DrawFontText: the first character starts at x + 8
  PascalString text;
};
constexpr int kAdLineCount = 8;
constexpr int16_t kAdLineY = 185;
constexpr uint16_t kAdFrameLimit = 100;  // 99 frames a line
extern const AdLine AdLines[kAdLineCount];

// Whether a keystroke is waiting; it stays in the keyboard buffer.
bool KeyWaiting();
// Zeroes the 5,400 bytes from offset 59,760: the text band from row 186, column 240
// down, and the tail of the video window past the visible screen.
void ClearTextBand();

// The whole program.
void BoardAdMain();

// The program's state as at a fresh start: every module of the program and the display
// toolkit back to zero. RunProgram calls it after the machine's reset.
void ResetBoardAd();
