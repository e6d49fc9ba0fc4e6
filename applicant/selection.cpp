#include "entry.h"

uint8_t MoveSelection(uint8_t selection, uint8_t scanCode) {
  if (scanCode == 0x4B) {
    --selection;
  } else if (scanCode == 0x4D) {
    ++selection;
  }
  // Only an upper bound: 0 minus 1 is 255 as a byte, and so becomes 2.
  if (selection > 2) selection = 2;
  return selection;
}
