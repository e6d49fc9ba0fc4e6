#include "rgba_picture.h"

#include <bit>
#include <cstring>

void ScreenImageToRgba(const ScreenImage& image, uint8_t* rgba) {
  const uint32_t* in = image.pixels;
  const int count = image.width * image.height;  // even: 320x200 or 720x400
  if constexpr (std::endian::native == std::endian::little) {
    // 0xAARRGGBB in memory is B, G, R, A: red and blue trade places within each word.
    // Two pixels a 64-bit word: where the compiler does not vectorise (a browser
    // without SIMD), that halves the work; byte stores would cost several times as much.
    constexpr uint64_t kKeep = 0xFF00FF00FF00FF00u, kLow = 0x000000FF000000FFu;
    for (int i = 0; i < count; i += 2) {
      uint64_t p;
      std::memcpy(&p, in + i, 8);
      uint64_t q = (p & kKeep) | (p >> 16 & kLow) | (p & kLow) << 16;
      std::memcpy(rgba + 4 * i, &q, 8);
    }
  } else {
    for (int i = 0; i < count; ++i) {
      uint32_t p = in[i];
      rgba[4 * i] = static_cast<uint8_t>(p >> 16);
      rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
      rgba[4 * i + 2] = static_cast<uint8_t>(p);
      rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
    }
  }
}
