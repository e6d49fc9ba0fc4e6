// Pixels, lines and raw pictures on the 320x200 256-colour screen. Offsets are
// 320*y + x in 16-bit arithmetic, without clipping.
#pragma once
#include <cstdint>

// `target` is a 65,536-byte surface 320 pixels wide (the graphics window).
void PutPixel(int16_t x, int16_t y, uint8_t colour, uint8_t* target);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, uint8_t* target);
int16_t LineSign(double value);
// Shows picture byte width*y + x at screen pixel (left + x, top + y) for x 1..width and
// y 0..height. `pictureSize` bounds the reads: rows the table does not hold are skipped.
void BlitPicture(int32_t width, int32_t height, int32_t left, int32_t top, const uint8_t* picture,
                 uint32_t pictureSize);
