// Pixels, lines and the raw picture blit.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "mode13_drawing.h"
#include "test_host.h"
#include "vga.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// Each test starts from a cleared window. Lit lists the non-zero pixels as (x, y).
class Mode13 : public ::testing::Test, public MachineFixture {
 protected:
  void SetUp() override { std::memset(Vga.graphics, 0, sizeof Vga.graphics); }
  Points Lit() {
    Points p;
    for (uint32_t i = 0; i < kGraphicsWindowSize; ++i)
      if (Vga.graphics[i]) p.emplace_back(static_cast<int>(i % 320), static_cast<int>(i / 320));
    return p;
  }
};

TEST_F(Mode13, LinesDrawTheirPixelsInDirection) {
  struct Case {
    int16_t x1, y1, x2, y2;
    Points expected;
  } cases[] = {
      {7, 9, 7, 9, {{7, 9}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {2, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const Case& c : cases) {
    std::memset(Vga.graphics, 0, sizeof Vga.graphics);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 5, Vga.graphics);
    Points lit = Lit();
    // The comparison uses sets, so the order in which pixels are drawn is not checked. The third
    // and fourth cases show that the midpoint pixel depends on which end the line starts from.
    EXPECT_EQ(std::set(c.expected.begin(), c.expected.end()), std::set(lit.begin(), lit.end()))
        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST_F(Mode13, LineToX320SpillsIntoTheNextRow) {
  // The offset is 165 * 320 + 320 = 166 * 320, so nothing is clipped and the 321st pixel lands at
  // column 0 of row 166.
  DrawLine(0, 165, 320, 165, 8, Vga.graphics);
  Points lit = Lit();
  EXPECT_EQ(321u, lit.size());
  EXPECT_EQ(8, Vga.graphics[166 * 320]);
  PutPixel(0, 166, 0, Vga.graphics);
  EXPECT_EQ(0, Vga.graphics[166 * 320]);
}

TEST_F(Mode13, OffsetsWrapIn16Bits) {
  // 205 * 320 = 65600, and 65600 - 65536 = 64.
  PutPixel(0, 205, 9, Vga.graphics);  // 65,600 wraps to 64
  EXPECT_EQ(9, Vga.graphics[64]);
  EXPECT_EQ(1, LineSign(0.5));
  EXPECT_EQ(-1, LineSign(-2.0));
  EXPECT_EQ(0, LineSign(0.0));
}

TEST_F(Mode13, BlitShowsRowsOf319FromByteOne) {
  static uint8_t picture[55310];
  for (uint32_t i = 0; i < sizeof picture; ++i) picture[i] = static_cast<uint8_t>(i % 251 + 1);
  BlitPicture(319, 165, 0, 0, picture, sizeof picture);
  for (int y = 0; y < 200; ++y) {
    ASSERT_EQ(0, Vga.graphics[y * 320]) << "column 0 is not written, row " << y;
    for (int x = 1; x < 320; ++x) {
      // Row y takes bytes 319 * y + 1 through 319 * y + 319, and height 165 draws rows 0 to 165.
      uint8_t expected = y <= 165 ? picture[319 * y + x] : 0;
      ASSERT_EQ(expected, Vga.graphics[y * 320 + x]) << x << "," << y;
    }
  }
  std::memset(Vga.graphics, 0, sizeof Vga.graphics);
  BlitPicture(0, 10, 0, 0, picture, sizeof picture);
  EXPECT_TRUE(Lit().empty());
  BlitPicture(4, 0, 0, 0, picture, sizeof picture);
  EXPECT_EQ(4u, Lit().size());  // height 0 is one row
  // A table too short for the rows asked for: only the rows it holds are drawn.
  std::memset(Vga.graphics, 0, sizeof Vga.graphics);
  BlitPicture(10, 100, 0, 0, picture, 35);
  // Width 10 uses bytes 10 * y + 1 to 10 * y + 10, so row 3 would need byte 40, which is past the
  // 35 given.
  EXPECT_EQ(30u, Lit().size());  // bytes 1-30: rows 0-2
}

}  // namespace
