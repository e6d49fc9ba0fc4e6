// The advertisement's background: a 128x128 texture repeated over the plane, turned,
// scaled and centred on a texture point, drawn into screen rows 0 to 182.
//
// Texture coordinates are 16-bit and wrap: column = u >> 9, row = (v >> 8) & 127.
#pragma once
#include <cstdint>

constexpr int kRotoRows = 183;  // rows 0-182; the text band under them is never touched
constexpr uint32_t kRotoBytes = kRotoRows * 320;

// round(256 sin) and round(256 cos) of i * 2 pi / 256, built once at start-up.
extern int32_t SinTable[256];
extern int32_t CosTable[256];
void BuildTrigTables();

// The tables zero and the pixel loop the best one again, as at start.
void RotozoomReset();

// The working values of one frame: the steps of (u, v) from one column to the next and
// from one row to the next, and the point just left of column 0 of row 0.
struct RotoSetup {
  int16_t du;
  int16_t dv;
  int16_t duRow;
  int16_t dvRow;
  uint16_t uRow;
  uint16_t vRow;
};
RotoSetup SetUpRotozoom(uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom);

// One frame from `texture` (128 rows of 128 bytes) straight into rows 0-182 of the
// graphics window.
void DrawRotozoomFrom(const uint8_t* texture, uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom);
// One frame of the advertisement's own texture.
void DrawRotozoom(uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom);
