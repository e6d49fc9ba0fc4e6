// The pixel loop with SSE2, which every x86-64 has. A row's 320 texel indices come from
// 16-bit lanes (whose adds wrap exactly like the coordinates), eight pixels an
// instruction; there is no byte gather, so the texels are then loaded one by one and
// put together into 64-bit words before they are stored.
#include <emmintrin.h>

#include <cstring>

#include "rotozoom_paths.h"

void RotozoomRowsSse2(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame) {
  // Lane k of a group of eight holds pixel x + k, that is k + 1 steps past the group's start.
  const __m128i lane = _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8);
  const __m128i uLanes = _mm_mullo_epi16(lane, _mm_set1_epi16(s.du));
  const __m128i vLanes = _mm_mullo_epi16(lane, _mm_set1_epi16(s.dv));
  const __m128i uGroupStep = _mm_set1_epi16(static_cast<int16_t>(8 * s.du));
  const __m128i vGroupStep = _mm_set1_epi16(static_cast<int16_t>(8 * s.dv));
  // ((v >> 8) & 127) << 7 is (v >> 1) & 0x3F80.
  const __m128i rowBits = _mm_set1_epi16(0x3F80);

  alignas(16) uint16_t index[320];
  ForEachRotoRow(s, firstRow, rowCount, frame, [&](uint8_t* out, uint16_t uRow, uint16_t vRow) {
    __m128i u = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(uRow)), uLanes);
    __m128i v = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(vRow)), vLanes);
    for (int x = 0; x < 320; x += 8) {
      __m128i i = _mm_or_si128(_mm_srli_epi16(u, 9), _mm_and_si128(_mm_srli_epi16(v, 1), rowBits));
      _mm_store_si128(reinterpret_cast<__m128i*>(index + x), i);
      u = _mm_add_epi16(u, uGroupStep);
      v = _mm_add_epi16(v, vGroupStep);
    }
    for (int x = 0; x < 320; x += 8) {
      const uint16_t* i = index + x;
      uint64_t word = uint64_t{texture[i[0]]} | uint64_t{texture[i[1]]} << 8 | uint64_t{texture[i[2]]} << 16 |
                      uint64_t{texture[i[3]]} << 24 | uint64_t{texture[i[4]]} << 32 |
                      uint64_t{texture[i[5]]} << 40 | uint64_t{texture[i[6]]} << 48 |
                      uint64_t{texture[i[7]]} << 56;  // little-endian: the first pixel is the lowest byte
      std::memcpy(out + x, &word, 8);
    }
  });
}
