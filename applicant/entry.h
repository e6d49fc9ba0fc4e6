// The program entry: viewer or title menu, the menu's key loop, and the closing.
#pragma once
#include <cstdint>

// The selection after an arrow key: Left lowers it, Right raises it, and anything above
// 2 as a byte becomes 2 (so Left on the first item lands on the last).
uint8_t MoveSelection(uint8_t selection, uint8_t scanCode);

void ApplicantMain();
// The program's state as at a fresh start: every module of the program and the display
// toolkit back to zero. RunProgram calls it after the machine's reset.
void ResetApplicant();
