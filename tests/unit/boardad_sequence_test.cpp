// The advertisement in-process: the generator, the frame loop of one line, the text
// band, and the whole program from start to end screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <set>
#include <vector>

#include "ad_line.h"
#include "bios_keyboard.h"
#include "bios_video.h"
#include "board_ad.h"
#include "boardad_machine.h"
#include "crunched_screen.h"
#include "display_timing.h"
#include "font_text.h"
#include "rotozoom.h"
#include "screens.h"
#include "vga.h"

namespace {

// Columns of rows [y0, y1] that hold anything but colour 0. With none, the span is wider
// than the screen, so that a check that the text keeps within bounds fails.
struct Span {
  int x0 = -1, x1 = 320;
};
Span LitColumns(const uint8_t* screen, int y0, int y1) {
  Span s;
  bool any = false;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < 320; ++x)
      if (screen[y * 320 + x] != 0) {
        if (!any) s.x0 = s.x1 = x, any = true;
        s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
      }
  return s;
}

bool RowsBlank(const uint8_t* screen, int y0, int y1) {
  return std::all_of(screen + y0 * 320, screen + (y1 + 1) * 320, [](uint8_t b) { return b == 0; });
}

// Whether rows 0-182 show exactly the frame drawn from `m`.
bool ShowsFrameOf(const RotoMotion& m) {
  static uint8_t shown[kRotoBytes];
  std::memcpy(shown, Vga.graphics, kRotoBytes);
  DrawRotozoom(m.centreU, m.centreV, m.angle, m.zoom);
  bool same = std::memcmp(shown, Vga.graphics, kRotoBytes) == 0;
  std::memcpy(Vga.graphics, shown, kRotoBytes);
  return same;
}

constexpr RotoMotion kStart = {32768, 1024, 0, 1, 127, -1};

// --- Random --------------------------------------------------------------------------

TEST(BoardAdRandom, UniformInRangeAndTheSameAtEveryStart) {
  ResetBoardAd();
  int counts[5] = {};
  std::vector<uint16_t> first;
  for (int i = 0; i < 50000; ++i) {
    uint16_t r = Random(5);
    ASSERT_LT(r, 5);
    ++counts[r];
    if (i < 20) first.push_back(r);
  }
  for (int c : counts) EXPECT_NEAR(10000, c, 300);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(0, Random(1));
  uint16_t big = 0;
  for (int i = 0; i < 1000; ++i) big = std::max(big, Random(65535));
  EXPECT_GT(big, 60000);
  EXPECT_LT(big, 65535);

  ResetBoardAd();
  for (uint16_t r : first) EXPECT_EQ(r, Random(5));
}

// --- ClearTextBand ---------------------------------------------------------------------

TEST_F(AdMachine, ClearTextBandZeroesExactlyItsBytes) {
  std::memset(Vga.graphics, 0xEE, sizeof Vga.graphics);
  ClearTextBand();
  // Row 186 from column 240 is offset 59,760; 5,400 bytes end at 65,159.
  for (uint32_t i = 0; i < kGraphicsWindowSize; ++i) {
    bool cleared = i >= 186 * 320 + 240 && i <= 65159;
    ASSERT_EQ(cleared ? 0 : 0xEE, Vga.graphics[i]) << "offset " << i;
  }
}

// --- ShowAdLine ------------------------------------------------------------------------

class AdLineLoop : public AdMachine {
 protected:
  void SetUp() override {
    AdMachine::SetUp();
    SelectFontVariant(kAdvertFont);
    BuildTrigTables();
    BiosSetVideoMode(0x13);
    FetchFontPointer();
    RotoState = kStart;
  }
};

TEST_F(AdLineLoop, RunsOneFrameLessThanTheLimit) {
  struct Case {
    uint16_t limit;
    int frames;
  } cases[] = {{100, 99}, {2, 1}, {3, 2}};
  for (const Case& c : cases) {
    int before = host.frames;
    uint16_t centreV = RotoState.centreV;
    ShowAdLine(100, 185, Pstr("- KELMIRR -"), c.limit);
    EXPECT_EQ(c.frames, host.frames - before) << c.limit;
    EXPECT_EQ(static_cast<uint16_t>(centreV - 58 * c.frames), RotoState.centreV) << c.limit;
    EXPECT_FALSE(keySeen);
  }
}

TEST_F(AdLineLoop, AWaitingKeyEndsTheCallAfterOneWholeFrame) {
  KeyboardPut(kEscKey);
  ShowAdLine(60, 185, Pstr("FAST ART/DEMOS/MUSIC"), 100);
  EXPECT_EQ(1, host.frames);
  EXPECT_TRUE(keySeen);
  EXPECT_EQ(1, KeyboardCount());  // only looked at, not taken
  EXPECT_TRUE(ShowsFrameOf(kStart));
  Span text = LitColumns(Vga.graphics, 187, 199);
  EXPECT_GE(text.x0, 68);
  EXPECT_LE(text.x1, 228);
  EXPECT_LT(text.x0, 76);   // something in the first cell
  EXPECT_GT(text.x1, 219);  // and in the last
  // The motion moved once.
  EXPECT_EQ(1, RotoState.angle);
  EXPECT_EQ(126, RotoState.zoom);
  EXPECT_EQ(1024 - 58, RotoState.centreV);
}

TEST_F(AdLineLoop, KeySeenBeforeTheCallStillGivesOneFrame) {
  keySeen = true;
  ShowAdLine(120, 185, Pstr("CALL NOW!"), 100);
  EXPECT_EQ(1, host.frames);
  EXPECT_TRUE(keySeen);
}

TEST_F(AdLineLoop, SpinIsOnlyEverRedrawnAsMinusThreeToPlusOne) {
  std::set<int> spins;
  host.onFrame = [&](int) { spins.insert(RotoState.spin); };
  ShowAdLine(120, 185, Pstr("CALL NOW!"), 6000);
  EXPECT_EQ(5999, host.frames);
  EXPECT_EQ((std::set<int>{-3, -2, -1, 1}), spins);
}

// --- The whole program -----------------------------------------------------------------

TEST_F(AdMachine, TheLinesTakeTurnsUnderOneUnbrokenMotion) {
  constexpr int kKeyFrame = 900;  // line 2 of the second pass
  host.keysAfterFrame.emplace(kKeyFrame, kEscKey);
  std::vector<RotoMotion> after(1);  // after[k]: the motion that frame k left
  std::vector<int> drawnZoom(1);
  int wrongFrames = 0, bandTouched = 0, misplacedLines = 0;
  uint8_t dac10[3] = {};
  host.onFrame = [&](int k) {
    const RotoMotion& from = k == 1 ? kStart : after[static_cast<size_t>(k - 1)];
    if (!ShowsFrameOf(from)) ++wrongFrames;
    drawnZoom.push_back(from.zoom);
    after.push_back(RotoState);
    if (!RowsBlank(Vga.graphics, 183, 184)) ++bandTouched;
    if (k == 1) std::memcpy(dac10, Vga.dac[10], 3);
    // The band was cleared before the line began: its first frame shows only this line
    // below row 186 (rows 185 and 186 keep earlier lines' pixels at their left).
    if ((k - 1) % 99 == 0) {
      const AdLine& line = AdLines[(k - 1) / 99 % 8];
      int n = line.text.length;
      Span text = LitColumns(Vga.graphics, 187, 199);
      if (text.x0 < line.x + 8 || text.x0 >= line.x + 16 || text.x1 > line.x + 8 * n + 8 ||
          text.x1 < line.x + 8 * n)
        ++misplacedLines;
    }
  };
  ASSERT_EQ(0, RunBoardAd());
  EXPECT_EQ(kKeyFrame, host.frames);
  EXPECT_EQ(0, wrongFrames);
  EXPECT_EQ(0, bandTouched);
  EXPECT_EQ(0, misplacedLines);
  EXPECT_EQ(1, dac10[0]);
  EXPECT_EQ(1, dac10[1]);
  EXPECT_EQ(1, dac10[2]);

  // The zoom triangle: 127 down to 3, up to 250, down again; each end in one frame.
  auto firstWith = [&](int zoom, int from) {
    return static_cast<int>(std::find(drawnZoom.begin() + from, drawnZoom.end(), zoom) - drawnZoom.begin());
  };
  EXPECT_EQ(127, drawnZoom[1]);
  EXPECT_EQ(125, firstWith(3, 1));
  EXPECT_EQ(4, drawnZoom[126]);
  EXPECT_EQ(372, firstWith(250, 1));
  EXPECT_EQ(249, drawnZoom[373]);
  EXPECT_EQ(125 + 494, firstWith(3, 126));
  EXPECT_EQ(372 + 494, firstWith(250, 373));
  for (int k = 2; k <= kKeyFrame; ++k) ASSERT_EQ(1, std::abs(drawnZoom[k] - drawnZoom[k - 1])) << k;
}

TEST_F(AdMachine, AKeyWaitingAtStartGivesExactlyOneFrame) {
  KeyboardPut(kEscKey);
  bool lineOneShown = false;
  host.onFrame = [&](int) {
    Span text = LitColumns(Vga.graphics, 187, 199);
    lineOneShown = ShowsFrameOf(kStart) && text.x0 >= 108 && text.x0 < 116 && text.x1 <= 196 && text.x1 > 187;
  };
  EXPECT_EQ(0, RunBoardAd());
  EXPECT_EQ(1, host.frames);
  EXPECT_TRUE(lineOneShown);
  EXPECT_EQ(0, KeyboardCount());
}

TEST_F(AdMachine, AKeyDuringLineEightEndsWithoutLineOneAgain) {
  constexpr int kKeyFrame = 7 * 99 + 40;
  host.keysAfterFrame.emplace(kKeyFrame, kSpaceKey);
  Span lastText;
  host.onFrame = [&](int) { lastText = LitColumns(Vga.graphics, 187, 199); };
  EXPECT_EQ(0, RunBoardAd());
  EXPECT_EQ(kKeyFrame, host.frames);
  // "CALL NOW!" at x 120: columns 128 to 199, shadow one more.
  EXPECT_GE(lastText.x0, 128);
  EXPECT_LE(lastText.x1, 200);
}

TEST_F(AdMachine, EndsInTextModeWithTheEndScreenAndOneKeyTaken) {
  host.keysAfterFrame.emplace(5, kEscKey);
  host.keysAfterFrame.emplace(5, kSpaceKey);
  uint64_t lastFrameAt = 0;
  host.onFrame = [&](int) { lastFrameAt = host.now; };
  ASSERT_EQ(0, RunBoardAd());
  EXPECT_EQ(5, host.frames);
  EXPECT_EQ(VideoMode::Text80x25, Vga.mode);
  // The second key is still waiting for whoever reads the keyboard next.
  ASSERT_EQ(1, KeyboardCount());
  EXPECT_EQ(kSpaceKey, BiosReadKey());
  // The fade took its 64 retraces.
  EXPECT_EQ(64u, timing::RetracesSoFar(host.now) - timing::RetracesSoFar(lastFrameAt));
  // Cursor: row 23, column 2.
  EXPECT_EQ(22 * 80 + 1, Vga.cursorOffset);

  // Row 1 blank as the mode set left it; from row 2 on, the end screen as the decoder
  // draws it on a freshly cleared page.
  uint8_t shown[kTextPageSize];
  std::memcpy(shown, Vga.text, sizeof shown);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(' ', shown[2 * c]) << "row 1 column " << c + 1;
  BiosSetVideoMode(0x03);
  DrawCrunchedScreen(AdEndScreen.data, 160, AdEndScreen.length);
  EXPECT_EQ(0, std::memcmp(shown, Vga.text, sizeof shown));
  auto rowHasText = [&](int row) {
    for (int c = 0; c < 80; ++c)
      if (shown[(row - 1) * 160 + 2 * c] != ' ') return true;
    return false;
  };
  EXPECT_TRUE(rowHasText(2));
  EXPECT_TRUE(rowHasText(23));
  EXPECT_FALSE(rowHasText(24));
  EXPECT_FALSE(rowHasText(25));
}

// The texts of lines 2 to 6 are kept beside the end screen's art; the table must say
// the same, and the number and the affiliation and network lines stand on the end screen too.
TEST_F(AdMachine, LinesTwoToSixAreTheEndScreensTexts) {
  std::ifstream in(AD_LINES_FILE);
  ASSERT_TRUE(in) << AD_LINES_FILE;
  BiosSetVideoMode(0x03);
  DrawCrunchedScreen(AdEndScreen.data, 160, AdEndScreen.length);
  std::string endScreen;
  for (uint32_t i = 0; i < kTextPageSize; i += 2) endScreen += static_cast<char>(Vga.text[i]);
  for (int k = 1; k <= 5; ++k) {
    std::string expected;
    std::getline(in, expected);
    const PascalString& text = AdLines[k].text;
    EXPECT_EQ(expected, std::string(text.chars, text.chars + text.length)) << "line " << k + 1;
    if (k != 2) {
      EXPECT_NE(std::string::npos, endScreen.find(expected)) << "line " << k + 1;
    }
  }
}

}  // namespace
