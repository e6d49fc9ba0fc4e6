// The saved palette and the fade back to it; only applicant brings screens up from black.
#include "palette.h"

#include <cstring>

uint8_t SavedPalette[768];

void PaletteReset() { std::memset(SavedPalette, 0, sizeof SavedPalette); }

void SavePalette() {
  for (int index = 0; index <= 255; ++index)
    GetDacEntry(static_cast<uint8_t>(index), &SavedPalette[3 * index], &SavedPalette[3 * index + 1],
                &SavedPalette[3 * index + 2]);
}

void FadeIn() {
  for (int step = 1; step <= 64; ++step) {
    WaitRetrace();
    for (int index = 0; index <= 255; ++index) {
      uint8_t c[3];
      GetDacEntry(static_cast<uint8_t>(index), &c[0], &c[1], &c[2]);
      for (int k = 0; k < 3; ++k)
        if (c[k] < SavedPalette[3 * index + k]) ++c[k];
      SetDacEntry(static_cast<uint8_t>(index), c[0], c[1], c[2]);
    }
  }
}
