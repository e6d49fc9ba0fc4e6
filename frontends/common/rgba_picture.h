// The rendered screen as bytes red, green, blue, alpha, pixel after pixel: the layout of
// a browser canvas's ImageData.
#pragma once
#include <cstdint>

#include "screen_render.h"

// Writes width * height * 4 bytes.
void ScreenImageToRgba(const ScreenImage& image, uint8_t* rgba);
