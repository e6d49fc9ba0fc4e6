// The pixel loop with AVX2 gathers; compiled with -mavx2 and only called when the CPU
// has it. This file must not define or instantiate inline functions that other files
// share: the linker could keep this file's AVX2 copy for the whole program.
#include <immintrin.h>

#include <cstring>

#include "rotozoom_paths.h"

namespace {

// A gather loads four bytes at each index; the copy gives the last texels room to spare.
alignas(64) uint8_t paddedTexture[16384 + 64];

}  // namespace

void RotozoomRowsAvx2(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame) {
  std::memcpy(paddedTexture, texture, 16384);
  const int* texels = reinterpret_cast<const int*>(paddedTexture);

  // Each 32-bit lane holds u << 16 | v of one pixel and moves on with 16-bit adds, so u and
  // v wrap on their own, exactly. The index then comes out with two shifts and a mask:
  // u >> 9 is the lane's top 7 bits, and (v >> 1) & 0x3F80 is row << 7.
  alignas(32) uint32_t lanes[8];
  for (int k = 0; k < 8; ++k)
    lanes[k] = static_cast<uint32_t>(static_cast<uint16_t>((k + 1) * s.du)) << 16 |
               static_cast<uint16_t>((k + 1) * s.dv);
  const __m256i laneOffsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
  const __m256i groupStep = _mm256_set1_epi32(static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint16_t>(8 * s.du)) << 16 | static_cast<uint16_t>(8 * s.dv)));
  const __m256i rowBits = _mm256_set1_epi32(0x3F80);
  const __m256i lowByte = _mm256_set1_epi32(0xFF);
  // The packs below work within 128-bit halves; this puts the 32 bytes back in order.
  const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);

  ForEachRotoRow(s, firstRow, rowCount, frame, [&](uint8_t* out, uint16_t uRow, uint16_t vRow) {
    __m256i p = _mm256_add_epi16(_mm256_set1_epi32(static_cast<int32_t>(uint32_t{uRow} << 16 | vRow)), laneOffsets);
    for (int x = 0; x < 320; x += 32) {
      __m256i texel[4];
      for (int g = 0; g < 4; ++g) {
        __m256i index = _mm256_or_si256(_mm256_srli_epi32(p, 25), _mm256_and_si256(_mm256_srli_epi32(p, 1), rowBits));
        texel[g] = _mm256_and_si256(_mm256_i32gather_epi32(texels, index, 1), lowByte);
        p = _mm256_add_epi16(p, groupStep);
      }
      __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(texel[0], texel[1]), _mm256_packus_epi32(texel[2], texel[3]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(bytes, inOrder));
    }
  });
}
