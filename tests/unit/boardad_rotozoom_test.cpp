// The background: the trigonometric tables and the renderer, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "board_ad.h"
#include "boardad_machine.h"
#include "bios_video.h"
#include "pictures.h"
#include "rotozoom.h"
#include "vga.h"

namespace {

// Fixture whose two 128x128 textures hold each texel's own row or column index, so a screen byte
// tells which texel the renderer sampled there rather than a colour.
class Rotozoom : public AdMachine {
 protected:
  void SetUp() override {
    AdMachine::SetUp();
    BuildTrigTables();
    BiosSetVideoMode(0x13);
    for (int r = 0; r < 128; ++r)
      for (int c = 0; c < 128; ++c) {
        rowTexture[r * 128 + c] = static_cast<uint8_t>(r);
        columnTexture[r * 128 + c] = static_cast<uint8_t>(c);
      }
  }
  // Draws with a texture whose texels name their row, then one whose texels name their
  // column, and keeps both screens.
  void DrawCoordinates(uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
    DrawRotozoomFrom(rowTexture, centreU, centreV, angle, zoom);
    // The copy is taken before the second draw because both draws write into the same
    // Vga.graphics.
    std::memcpy(rowsShown, Vga.graphics, sizeof rowsShown);
    DrawRotozoomFrom(columnTexture, centreU, centreV, angle, zoom);
    std::memcpy(columnsShown, Vga.graphics, sizeof columnsShown);
  }
  int RowAt(int x, int y) const { return rowsShown[y * 320 + x]; }
  int ColumnAt(int x, int y) const { return columnsShown[y * 320 + x]; }

  uint8_t rowTexture[16384];
  uint8_t columnTexture[16384];
  uint8_t rowsShown[kGraphicsWindowSize];
  uint8_t columnsShown[kGraphicsWindowSize];
};

// Entries are 256·sin(2πi/256) rounded: i = 1 gives 6.28, so 6; i = 32, an eighth turn, gives
// 181.02, so 181.
TEST_F(Rotozoom, TrigTableEntries) {
  struct Case {
    int i, sin, cos;
  } cases[] = {{0, 0, 256}, {1, 6, 256}, {2, 13, 256}, {32, 181, 181}, {64, 256, 0},
               {128, 0, -256}, {192, -256, 0}, {200, -251, 50}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.sin, SinTable[c.i]) << "sin " << c.i;
    EXPECT_EQ(c.cos, CosTable[c.i]) << "cos " << c.i;
  }
}

TEST_F(Rotozoom, TrigTablesAreAQuarterTurnApartAndMatchTheExactCircle) {
  for (int i = 0; i < 256; ++i) {
    // With 256 steps to the circle, 64 is a quarter turn; the modulo wraps high indices, so i =
    // 200 compares with entry 8.
    EXPECT_EQ(CosTable[i], SinTable[(i + 64) % 256]) << i;
    EXPECT_EQ(-SinTable[i], CosTable[(i + 64) % 256]) << i;
    EXPECT_EQ(std::lround(256 * std::sin(i * 2 * std::numbers::pi / 256)), SinTable[i]) << i;
    EXPECT_LE(std::abs(SinTable[i]), 256);
  }
}

// ResetBoardAd leaves both tables reading zero, so anything drawn before BuildTrigTables would use
// zero steps.
TEST_F(Rotozoom, TrigTablesAreEmptyUntilBuilt) {
  ResetBoardAd();
  EXPECT_EQ(0, CosTable[0]);
  EXPECT_EQ(0, SinTable[64]);
  BuildTrigTables();
  EXPECT_EQ(256, CosTable[0]);
  EXPECT_EQ(256, SinTable[64]);
}

// The cases fit du = cos·zoom·2/256, dv = sin·zoom/256, duRow = −sin·zoom·2/256 and dvRow =
// cos·zoom/256. For angle 200 and zoom 3 (sin −251, cos 50) that gives du = 300/256 = 1 and duRow
// = 1506/256 = 5.
TEST_F(Rotozoom, StepsTruncateTowardZeroAndWrapToSixteenBits) {
  struct Case {
    uint8_t angle, zoom;
    int du, dv, duRow, dvRow;
  } cases[] = {
      {0, 127, 254, 0, 0, 127},        // the first frame
      {32, 200, 282, 141, -282, 141},
      {200, 3, 1, -2, 5, 0},           // -753 / 256 is -2, not -3
      {64, 128, 0, 128, -256, 0},      // a quarter turn counterclockwise
      {128, 250, -500, 0, 0, -250},    // half a turn
      {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    RotoSetup s = SetUpRotozoom(0, 0, c.angle, c.zoom);
    EXPECT_EQ(c.du, s.du) << "angle " << int(c.angle) << " zoom " << int(c.zoom);
    EXPECT_EQ(c.dv, s.dv) << "angle " << int(c.angle) << " zoom " << int(c.zoom);
    EXPECT_EQ(c.duRow, s.duRow) << "angle " << int(c.angle) << " zoom " << int(c.zoom);
    EXPECT_EQ(c.dvRow, s.dvRow) << "angle " << int(c.angle) << " zoom " << int(c.zoom);
  }
  // The start point goes back 160 columns and 100 rows from the centre, modulo 2^16.
  RotoSetup first = SetUpRotozoom(32768, 1024, 0, 127);
  // 32768 − 40640 is −7872, which is 57664 once it wraps.
  EXPECT_EQ(32768 - 160 * 254 + 65536, first.uRow);
  // 1024 − 12700 is −11676, which is 53860 once it wraps.
  EXPECT_EQ(1024 - 100 * 127 + 65536, first.vRow);
}

// On the coordinate textures a pixel's two screens give the sampled texel's row and column
// directly.
TEST_F(Rotozoom, FirstFrameShowsTheListedTexels) {
  DrawCoordinates(32768, 1024, 0, 127);
  struct Case {
    int x, y, row, column;
  } cases[] = {{0, 0, 82, 113}, {159, 100, 4, 64}, {319, 182, 44, 15}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.row, RowAt(c.x, c.y)) << c.x << "," << c.y;
    EXPECT_EQ(c.column, ColumnAt(c.x, c.y)) << c.x << "," << c.y;
  }
  // The program's own texture at the same three places.
  DrawRotozoom(32768, 1024, 0, 127);
  // The same coordinates index RotoTexture, so these pixels must match what DrawRotozoom puts on
  // screen with the program's own texture.
  for (const Case& c : cases)
    EXPECT_EQ(RotoTexture[c.row * 128 + c.column], Vga.graphics[c.y * 320 + c.x]) << c.x << "," << c.y;
}

TEST_F(Rotozoom, EveryPixelShowsItsPointOnTheTurnedPlane) {
  // Pixel (x, y) shows the start point plus y row steps and x + 1 column steps, all
  // modulo 2^16: the incremental walk must land exactly there, wrapping included.
  struct Case {
    uint16_t centreU, centreV;
    uint8_t angle, zoom;
  } cases[] = {{32768, 1024, 0, 127}, {0, 0, 32, 200},    {65535, 65535, 200, 3},
               {12345, 54321, 64, 128}, {40000, 300, 128, 250}, {1, 65000, 77, 255},
               {32768, 32768, 255, 0}};
  for (const Case& c : cases) {
    DrawCoordinates(c.centreU, c.centreV, c.angle, c.zoom);
    RotoSetup s = SetUpRotozoom(c.centreU, c.centreV, c.angle, c.zoom);
    int mismatches = 0;
    for (int y = 0; y < kRotoRows; ++y)
      for (int x = 0; x < 320; ++x) {
        // The column is u >> 9, which is 0–127. The row is (v >> 8) & 127 because v >> 8 spans 256
        // rows, so the 128-row texture repeats. The uint16_t casts give the same 2^16 wrap as the
        // renderer.
        uint16_t u = static_cast<uint16_t>(s.uRow + y * s.duRow + (x + 1) * s.du);
        uint16_t v = static_cast<uint16_t>(s.vRow + y * s.dvRow + (x + 1) * s.dv);
        if (ColumnAt(x, y) != u >> 9 || RowAt(x, y) != ((v >> 8) & 127)) ++mismatches;
      }
    EXPECT_EQ(0, mismatches) << "angle " << int(c.angle) << " zoom " << int(c.zoom);
    // And the centre always falls on pixel (159, 100).
    EXPECT_EQ(c.centreU >> 9, ColumnAt(159, 100)) << "angle " << int(c.angle);
  }
}

TEST_F(Rotozoom, WritesRowsZeroTo182AndNothingElse) {
  for (uint8_t zoom : {uint8_t{3}, uint8_t{127}, uint8_t{250}}) {
    // 200 is above every column index (0–127), so a byte still at 200 after the draw was never
    // written.
    std::memset(Vga.graphics, 200, sizeof Vga.graphics);
    DrawRotozoomFrom(columnTexture, 5000, 60000, 45, zoom);
    int untouchedAbove = 0, touchedBelow = 0;
    // Any byte below kRotoBytes left at 200 means a pixel in the drawn area was skipped.
    for (uint32_t i = 0; i < kRotoBytes; ++i) untouchedAbove += Vga.graphics[i] == 200;
    // Any byte at or past kRotoBytes that changed means the draw spilled below its last row.
    for (uint32_t i = kRotoBytes; i < kGraphicsWindowSize; ++i) touchedBelow += Vga.graphics[i] != 200;
    EXPECT_EQ(0, untouchedAbove) << int(zoom);
    EXPECT_EQ(0, touchedBelow) << int(zoom);
  }
}

}  // namespace
