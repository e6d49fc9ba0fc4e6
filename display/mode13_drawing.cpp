/*
 * Writes pixels, stepped lines and raw pictures into 320-wide byte surfaces, with offsets wrapping
 * at 16 bits instead of clipping.
 */
#include "mode13_drawing.h"

#include "vga.h"

void PutPixel(int16_t x, int16_t y, uint8_t colour, uint8_t* target) {
  // 256y + 64y is 320y, so (10, 2) lands at 650; the cast wraps anything past 65,535.
  uint16_t offset = static_cast<uint16_t>((y << 8) + (y << 6) + x);
  target[offset] = colour;
}

int16_t LineSign(double value) {
  if (value > 0.0) return 1;
  if (value < 0.0) return -1;
  return 0;
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, uint8_t* target) {
  int dx = x2 - x1;
  int dy = y2 - y1;
  int diagX = LineSign(dx);
  int diagY = LineSign(dy);
  int adx = dx < 0 ? -dx : dx;
  int ady = dy < 0 ? -dy : dy;
  int straightX, straightY, longLen, shortLen;
  if (adx > ady) {
    straightX = diagX;
    straightY = 0;
    longLen = adx;
    shortLen = ady;
  } else {
    straightX = 0;
    straightY = diagY;
    longLen = ady;
    shortLen = adx;
  }
  // Starting at half the long length centres the side steps: (0,0) to (4,2) gives long 4, short 2
  // and plots (0,0), (1,1), (2,1), (3,2), (4,2).
  int accumulator = longLen >> 1;
  int x = x1;
  int y = y1;
  for (int i = 0; i <= longLen; ++i) {
    PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, target);
    accumulator += shortLen;
    if (accumulator >= longLen) {
      accumulator -= longLen;
      x += diagX;
      y += diagY;
    } else {
      x += straightX;
      y += straightY;
    }
  }
}

void BlitPicture(int32_t width, int32_t height, int32_t left, int32_t top, const uint8_t* picture,
                 uint32_t pictureSize) {
  // A width below 1 would make the division below divide by zero.
  if (width < 1 || height < 0) return;
  // The last row whose bytes all lie inside the table; the draw needs no per-pixel check.
  int64_t rowsHeld = (static_cast<int64_t>(pictureSize) - 1 - width) / width;
  if (rowsHeld < 0) return;
  if (height > rowsHeld) height = static_cast<int32_t>(rowsHeld);
  uint8_t* screen = GraphicsWindow();
  for (int32_t x = 1; x <= width; ++x) {
    for (int32_t y = 0; y <= height; ++y) {
      uint32_t offset = static_cast<uint32_t>((top + y) * 320 + left + x);
      screen[offset & 0xFFFF] = picture[width * y + x];
    }
  }
}
