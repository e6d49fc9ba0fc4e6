#include <cmath>

#include "rotozoom.h"

int32_t SinTable[256];
int32_t CosTable[256];

void BuildTrigTables() {
  for (int i = 0; i < 256; ++i) {
    // This constant, not a more precise pi: no entry lies near enough to a half for
    // the difference to show, and it keeps the tables what they always were.
    double a = i * 3.14159265 / 128;
    // std::lround rounds halves away from zero.
    SinTable[i] = static_cast<int32_t>(std::lround(256 * std::sin(a)));
    CosTable[i] = static_cast<int32_t>(std::lround(256 * std::cos(a)));
  }
}
