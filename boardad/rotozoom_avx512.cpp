// The pixel loop with AVX-512 gathers, 16 pixels each; compiled with -mavx512f -mavx512bw
// -mavx512vbmi and only called when the CPU has all three. Like the AVX2 file, it must not
// define or instantiate inline functions that other files share.
// GCC 12's AVX-512 intrinsics start results from a deliberately undefined vector, which
// its uninitialised-use analysis mistakes for a bug in the caller.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cstring>

#include "rotozoom_paths.h"

namespace {

// A gather loads four bytes at each index; the copy gives the last texels room to spare.
alignas(64) uint8_t paddedTexture[16384 + 64];

}  // namespace

void RotozoomRowsAvx512(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame) {
  std::memcpy(paddedTexture, texture, 16384);

  // Lanes as in the AVX2 version: u << 16 | v, moved on with 16-bit adds.
  alignas(64) uint32_t lanes[16];
  for (int k = 0; k < 16; ++k)
    lanes[k] = static_cast<uint32_t>(static_cast<uint16_t>((k + 1) * s.du)) << 16 |
               static_cast<uint16_t>((k + 1) * s.dv);
  const __m512i laneOffsets = _mm512_load_si512(lanes);
  const __m512i groupStep = _mm512_set1_epi32(static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint16_t>(16 * s.du)) << 16 | static_cast<uint16_t>(16 * s.dv)));
  const __m512i rowBits = _mm512_set1_epi32(0x3F80);
  // Byte 4k of the pair of gathers (the texel, the low byte of dword k) for output byte k:
  // one byte permute collects 32 pixels.
  alignas(64) uint8_t pick[64];
  for (int k = 0; k < 64; ++k) pick[k] = static_cast<uint8_t>(4 * (k % 32));
  const __m512i lowBytes = _mm512_load_si512(pick);

  ForEachRotoRow(s, firstRow, rowCount, frame, [&](uint8_t* out, uint16_t uRow, uint16_t vRow) {
    __m512i p = _mm512_add_epi16(_mm512_set1_epi32(static_cast<int32_t>(uint32_t{uRow} << 16 | vRow)), laneOffsets);
    for (int x = 0; x < 320; x += 64) {
      __m512i texel[4];
      for (int g = 0; g < 4; ++g) {
        // (p >> 25) | ((p >> 1) & rowBits) in one ternary-logic instruction.
        __m512i index = _mm512_ternarylogic_epi32(_mm512_srli_epi32(p, 25), _mm512_srli_epi32(p, 1), rowBits, 0xF8);
        texel[g] = _mm512_i32gather_epi32(index, paddedTexture, 1);
        p = _mm512_add_epi16(p, groupStep);
      }
      __m512i first = _mm512_permutex2var_epi8(texel[0], lowBytes, texel[1]);
      __m512i second = _mm512_permutex2var_epi8(texel[2], lowBytes, texel[3]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm512_castsi512_si256(first));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 32), _mm512_castsi512_si256(second));
    }
  });
}
