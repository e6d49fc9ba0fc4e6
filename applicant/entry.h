// The program entry: viewer or title menu, the menu's key loop, and the closing.
#pragma once
#include <cstdint>

// The selection after an arrow key: Left lowers it, Right raises it, and anything above
// 2 as a byte becomes 2 (so Left on the first item lands on the last).
uint8_t MoveSelection(uint8_t selection, uint8_t scanCode);

void ApplicantMain();
// Zeroes every global of the program, as a fresh start does (for in-process runs).
void ResetApplicantState();
