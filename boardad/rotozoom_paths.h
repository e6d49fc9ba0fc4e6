// The renderer's pixel loop in the versions a CPU may offer. DrawRotozoom picks the best
// one the machine has; the benchmarks and the exactness tests call each by name.
//
// Every version writes the same bytes: pixel (x, y) shows texture byte
// 128 * ((v >> 8) & 127) + (u >> 9), where u and v are the row's start point advanced
// x + 1 times by (du, dv), all modulo 2^16.
#pragma once
#include <cstdint>

#include "rotozoom.h"

enum class RotozoomPath : uint8_t {
  Portable,  // the plain loop, for machines without the vector versions
  Sse2,      // vector index arithmetic, scalar texel loads combined into 64-bit words
  Avx2,      // 8-lane gathers
  Avx512,    // 16-lane gathers, bytes collected with a byte permute (needs AVX-512 VBMI)
};
constexpr RotozoomPath kRotozoomPaths[] = {RotozoomPath::Portable, RotozoomPath::Sse2, RotozoomPath::Avx2,
                                           RotozoomPath::Avx512};

const char* RotozoomPathName(RotozoomPath path);
// Whether this build has the version and this CPU can run it.
bool RotozoomPathAvailable(RotozoomPath path);
// The fastest available version; chosen once.
RotozoomPath BestRotozoomPath();
// For benchmarks of the whole program: DrawRotozoom draws with `path` (which must be
// available) from now on until RotozoomReset, instead of the best one.
void UseRotozoomPath(RotozoomPath path);
// The version DrawRotozoom draws with.
RotozoomPath ActiveRotozoomPath();

// Draws rows firstRow to firstRow + rowCount - 1 (within 0-182) of the frame that `s`
// describes, row y at frame + 320 * y. Writes nothing else. The path must be available.
void DrawRotozoomRows(RotozoomPath path, const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount,
                      uint8_t* frame);

// The versions themselves, same contract as DrawRotozoomRows; each lives in a file of
// its own, compiled for its instruction set.
void RotozoomRowsPortable(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame);
void RotozoomRowsSse2(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame);
void RotozoomRowsAvx2(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame);
void RotozoomRowsAvx512(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame);

namespace {

// The walk down the rows that every version shares: row y starts at (uRow, vRow) moved
// on y times by (duRow, dvRow), modulo 2^16, and is drawn by drawRow(out, u, v) into the
// 320 bytes at out. In an unnamed namespace, so each file, compiled for its own
// instruction set, has a copy of its own: the linker cannot put one file's in another's place.
template <typename DrawRow>
inline void ForEachRotoRow(const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame, DrawRow drawRow) {
  uint8_t* out = frame + 320 * firstRow;
  uint16_t uRow = static_cast<uint16_t>(s.uRow + firstRow * s.duRow);
  uint16_t vRow = static_cast<uint16_t>(s.vRow + firstRow * s.dvRow);
  for (int y = 0; y < rowCount; ++y) {
    drawRow(out, uRow, vRow);
    out += 320;
    uRow = static_cast<uint16_t>(uRow + s.duRow);
    vRow = static_cast<uint16_t>(vRow + s.dvRow);
  }
}

}  // namespace
