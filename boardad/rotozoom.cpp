// The renderer on its own, as plain as it can be: it is the program's hot path and the
// reference that any faster version has to match bit for bit.
#include "rotozoom.h"

#include "pictures.h"
#include "vga.h"

namespace {

// zoom * table / divisor: a signed 32-bit product, a division that truncates toward
// zero, and the quotient cut to its low 16 bits.
int16_t Step(uint8_t zoom, int32_t tableValue, int32_t divisor) {
  int32_t product = static_cast<int32_t>(zoom) * tableValue;
  return static_cast<int16_t>(static_cast<uint16_t>(product / divisor));
}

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

void DrawRotozoomFrom(const uint8_t* texture, uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
  RotoSetup s = SetUpRotozoom(centreU, centreV, angle, zoom);
  uint8_t* out = GraphicsWindow();
  uint16_t uRow = s.uRow;
  uint16_t vRow = s.vRow;
  for (int y = 0; y < kRotoRows; ++y) {
    uint16_t u = uRow;
    uint16_t v = vRow;
    for (int x = 0; x < 320; ++x) {
      // Advance first, then sample.
      u = static_cast<uint16_t>(u + s.du);
      v = static_cast<uint16_t>(v + s.dv);
      *out++ = texture[((v >> 8) & 127) << 7 | u >> 9];
    }
    uRow = static_cast<uint16_t>(uRow + s.duRow);
    vRow = static_cast<uint16_t>(vRow + s.dvRow);
  }
}

void DrawRotozoom(uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
  DrawRotozoomFrom(RotoTexture, centreU, centreV, angle, zoom);
}
