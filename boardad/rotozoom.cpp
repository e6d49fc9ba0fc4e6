// The frame's set-up and the choice of pixel loop. The loops themselves are in
// rotozoom_*.cpp: the program's hot path, 58,560 pixels a frame, in the fastest form the
// CPU offers, every form bit for bit the same picture.
#include "rotozoom.h"

#include <cstring>
#include <initializer_list>

#include "pictures.h"
#include "rotozoom_paths.h"
#include "vga.h"

namespace {

// zoom * table / divisor: a signed 32-bit product, a division that truncates toward
// zero, and the quotient cut to its low 16 bits.
int16_t Step(uint8_t zoom, int32_t tableValue, int32_t divisor) {
  int32_t product = static_cast<int32_t>(zoom) * tableValue;
  return static_cast<int16_t>(static_cast<uint16_t>(product / divisor));
}

bool CpuRuns(RotozoomPath path) {
#if defined(__x86_64__)
  switch (path) {
    case RotozoomPath::Portable:
    case RotozoomPath::Sse2:  // every x86-64 has it
      return true;
    case RotozoomPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case RotozoomPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
  }
  return false;
#else
  return path == RotozoomPath::Portable;
#endif
}

bool pathChosenByCaller;
RotozoomPath callersPath;

}  // namespace

RotoSetup SetUpRotozoom(uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
  RotoSetup s;
  // u has one fraction bit more than v, hence 128 for the column steps and 256 for the row steps.
  s.du = Step(zoom, CosTable[angle], 128);
  s.dv = Step(zoom, SinTable[angle], 256);
  uint8_t a2 = static_cast<uint8_t>(angle + 64);
  s.duRow = Step(zoom, CosTable[a2], 128);
  s.dvRow = Step(zoom, SinTable[a2], 256);
  // Back from the centre by 160 columns and 100 rows, so the centre falls on pixel (159, 100).
  s.uRow = static_cast<uint16_t>(centreU - 160 * s.du - 100 * s.duRow);
  s.vRow = static_cast<uint16_t>(centreV - 160 * s.dv - 100 * s.dvRow);
  return s;
}

const char* RotozoomPathName(RotozoomPath path) {
  switch (path) {
    case RotozoomPath::Portable: return "portable";
    case RotozoomPath::Sse2: return "sse2";
    case RotozoomPath::Avx2: return "avx2";
    case RotozoomPath::Avx512: return "avx512";
  }
  return "?";
}

bool RotozoomPathAvailable(RotozoomPath path) { return CpuRuns(path); }

RotozoomPath BestRotozoomPath() {
  static const RotozoomPath best = [] {
    // The list runs from the least to the most capable.
    RotozoomPath chosen = RotozoomPath::Portable;
    for (RotozoomPath p : kRotozoomPaths)
      if (CpuRuns(p)) chosen = p;
    return chosen;
  }();
  return best;
}

void RotozoomReset() {
  std::memset(SinTable, 0, sizeof SinTable);
  std::memset(CosTable, 0, sizeof CosTable);
  pathChosenByCaller = false;
  callersPath = RotozoomPath::Portable;
}

void UseRotozoomPath(RotozoomPath path) {
  pathChosenByCaller = true;
  callersPath = path;
}

RotozoomPath ActiveRotozoomPath() { return pathChosenByCaller ? callersPath : BestRotozoomPath(); }

void DrawRotozoomRows(RotozoomPath path, const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount,
                      uint8_t* frame) {
  switch (path) {
#if defined(__x86_64__)
    case RotozoomPath::Sse2: RotozoomRowsSse2(texture, s, firstRow, rowCount, frame); return;
    case RotozoomPath::Avx2: RotozoomRowsAvx2(texture, s, firstRow, rowCount, frame); return;
    case RotozoomPath::Avx512: RotozoomRowsAvx512(texture, s, firstRow, rowCount, frame); return;
#endif
    default: RotozoomRowsPortable(texture, s, firstRow, rowCount, frame); return;
  }
}

void RotozoomRowsPortable(const uint8_t* texture, const RotoSetup& s, int firstRow, int rowCount, uint8_t* frame) {
  ForEachRotoRow(s, firstRow, rowCount, frame, [&](uint8_t* out, uint16_t u, uint16_t v) {
    for (int x = 0; x < 320; ++x) {
      // Advance first, then sample.
      u = static_cast<uint16_t>(u + s.du);
      v = static_cast<uint16_t>(v + s.dv);
      out[x] = texture[((v >> 8) & 127) << 7 | u >> 9];
    }
  });
}

void DrawRotozoomFrom(const uint8_t* texture, uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
  DrawRotozoomRows(ActiveRotozoomPath(), texture, SetUpRotozoom(centreU, centreV, angle, zoom), 0, kRotoRows,
                   GraphicsWindow());
}

void DrawRotozoom(uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
  DrawRotozoomFrom(RotoTexture, centreU, centreV, angle, zoom);
}
