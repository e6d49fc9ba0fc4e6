#include "rgba_picture.h"

void ScreenImageToRgba(const ScreenImage& image, uint8_t* rgba) {
  const uint32_t* in = image.pixels;
  const int count = image.width * image.height;
  // Plain enough for the compiler to turn into byte shuffles.
  for (int i = 0; i < count; ++i) {
    uint32_t p = in[i];  // 0xAARRGGBB
    rgba[4 * i] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
  }
}
