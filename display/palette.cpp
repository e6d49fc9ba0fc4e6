/*
 * Drives the VGA DAC through its ports and paces palette changes by the vertical retrace.
 */
#include "palette.h"

#include "io_bus.h"

void WaitRetrace() {
  // Bit 3 of port 0x3DA is set during retrace; wait for one, then for its end.
  while ((PortIn(0x3DA) & 0x08) == 0) {
  }
  while ((PortIn(0x3DA) & 0x08) != 0) {
  }
}

void GetDacEntry(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  // After the read index is set, each three data reads give red, green, blue.
  PortOut(0x3C7, index);
  *red = PortIn(0x3C9);
  *green = PortIn(0x3C9);
  *blue = PortIn(0x3C9);
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  PortOut(0x3C8, index);
  PortOut(0x3C9, red);
  PortOut(0x3C9, green);
  PortOut(0x3C9, blue);
}

void BlackPalette() {
  WaitRetrace();
  for (int index = 0; index <= 255; ++index) SetDacEntry(static_cast<uint8_t>(index), 0, 0, 0);
}

void FadeOut() {
  for (int step = 1; step <= 64; ++step) {
    WaitRetrace();
    for (int index = 0; index <= 255; ++index) {
      uint8_t r, g, b;
      GetDacEntry(static_cast<uint8_t>(index), &r, &g, &b);
      if (r > 0) --r;
      if (g > 0) --g;
      if (b > 0) --b;
      SetDacEntry(static_cast<uint8_t>(index), r, g, b);
    }
  }
}
