// Decoding run-length screens, the page wipe and the end cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crunched_screen.h"
#include "display_timing.h"
#include "test_host.h"
#include "vga.h"

namespace {

class Crunched : public ::testing::Test, public MachineFixture {
 protected:
  void SetUp() override { std::memset(Vga.text, 0xEE, kTextPageSize); }
  void Draw(const std::vector<uint8_t>& bytes, uint16_t destination = 0) {
    DrawCrunchedScreen(bytes.data(), destination, static_cast<uint16_t>(bytes.size()));
  }
  uint8_t Ch(int col, int row) { return Vga.text[((row - 1) * 80 + col - 1) * 2]; }
  uint8_t At(int col, int row) { return Vga.text[((row - 1) * 80 + col - 1) * 2 + 1]; }
};

TEST_F(Crunched, AttributeCodes) {
  Draw({'a', 14, 27, 23, 'b', 5, 'c', 27, 27, 'd', 28, 31, 'e'});
  EXPECT_EQ('a', Ch(1, 1));
  EXPECT_EQ(0x00, At(1, 1));  // every call starts black on black
  EXPECT_EQ(0xFE, At(2, 1));
  EXPECT_EQ(0xF5, At(3, 1));
  EXPECT_EQ(0xF5, At(4, 1));  // two toggles leave blink as it was
  EXPECT_EQ('e', Ch(5, 1));   // codes 28-31 draw nothing
  EXPECT_EQ(0xEE, Ch(6, 1));  // nothing beyond what the screen writes
}

TEST_F(Crunched, RunsAndNewLines) {
  Draw({7, 25, 0, 'x', 25, 255, 'y', 26, 2, 3, 26, 0, 24}, 160);
  EXPECT_EQ(' ', Ch(1, 2));
  EXPECT_EQ('x', Ch(2, 2));
  // 256 spaces run on in buffer order: the rest of row 2, rows 3 and 4, 18 cells of row 5.
  for (int cell = 0; cell < 256; ++cell) ASSERT_EQ(' ', Ch((cell + 2) % 80 + 1, 2 + (cell + 2) / 80)) << cell;
  EXPECT_EQ('y', Ch(19, 5));
  EXPECT_EQ(3, Ch(20, 5));
  EXPECT_EQ(3, Ch(22, 5));
  EXPECT_EQ(24, Ch(23, 5));  // a one-cell run carries any byte
  EXPECT_EQ(0x07, At(23, 5));
  EXPECT_EQ(0xEE, Ch(24, 5));
}

TEST_F(Crunched, NewLineCountsFromTheLineStart) {
  Draw({'A', 24, 24, 'B'}, 160);
  EXPECT_EQ('A', Ch(1, 2));
  EXPECT_EQ('B', Ch(1, 4));
  std::vector<uint8_t> longLine(82, 'L');
  longLine.push_back(24);
  longLine.push_back('N');
  Draw(longLine);
  EXPECT_EQ('L', Ch(80, 1));
  EXPECT_EQ('N', Ch(1, 2));  // the next line overwrites the spill from column 1
  EXPECT_EQ('L', Ch(2, 2));
}

TEST_F(Crunched, CutOffRunsDrawNothing) {
  Draw({'a', 25});
  EXPECT_EQ('a', Ch(1, 1));
  EXPECT_EQ(0xEE, Ch(2, 1));
  Draw({'b', 26, 5});
  EXPECT_EQ(0xEE, Ch(2, 1));
  Draw({'c', 26});
  EXPECT_EQ(0xEE, Ch(2, 1));
  DrawCrunchedScreen(reinterpret_cast<const uint8_t*>("zz"), 0, 0);
  EXPECT_EQ('c', Ch(1, 1));
}

TEST_F(Crunched, CellsPastThePageAreDropped) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 30; ++i) bytes.push_back(24);
  bytes.push_back('Q');
  uint8_t before[kTextPageSize];
  std::memcpy(before, Vga.text, sizeof before);
  Draw(bytes, 3998);
  Draw({25, 255, 25, 255}, 3990);
  EXPECT_EQ(' ', Ch(76, 25));
  EXPECT_EQ(0, std::memcmp(before, Vga.text, 3990));
}

TEST_F(Crunched, OutputFarPastThePageNeverWrapsToTheTop) {
  // 65,536 bytes on, a 16-bit position would be back at the top of the page.
  std::vector<uint8_t> byRuns(24, 24);  // line start at row 26
  for (int i = 0; i < 120; ++i) byRuns.insert(byRuns.end(), {25, 255});
  byRuns.insert(byRuns.end(), {25, 47, 'Z'});  // the Z at byte 65,536 past the page start
  std::vector<uint8_t> byNewLines(410, 24);    // line start 65,760: row 2, column 33 if wrapped
  byNewLines.push_back('Z');
  for (const std::vector<uint8_t>& bytes : {byRuns, byNewLines}) {
    Draw(bytes, 160);
    for (uint32_t i = 0; i < kTextPageSize; ++i) ASSERT_EQ(0xEE, Vga.text[i]) << i;
  }
}

TEST_F(Crunched, ScrollWipeSlidesOneRowPerRetrace) {
  for (uint32_t i = 0; i < kTextPageSize; ++i) Vga.text[i] = static_cast<uint8_t>(i / 160 + 1);
  uint64_t start = host.now;
  ScrollWipe();
  for (uint32_t i = 0; i < kTextPageSize; ++i) ASSERT_EQ(0, Vga.text[i]) << i;
  EXPECT_EQ(25u, timing::RetracesSoFar(host.now) - timing::RetracesSoFar(start));
  EXPECT_FALSE(timing::InRetrace(host.now));
}

TEST_F(Crunched, PlaceEndCursorGoesToRow23Column2) {
  PlaceEndCursor();
  EXPECT_EQ(22 * 80 + 1, Vga.cursorOffset);
}

}  // namespace
