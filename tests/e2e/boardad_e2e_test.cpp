// boardad end to end: the real program under the headless frontend, driven by scripts,
// read back through its dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "bios_video.h"
#include "crunched_screen.h"
#include "pictures.h"
#include "program_runner.h"
#include "screens.h"
#include "vga.h"

namespace {

const std::string kBoardAd = BOARDAD_BINARY;

// Columns of rows 187-199 that hold anything but colour 0: the current line's text.
// With none, the columns are wider than the screen, so that a check that the text keeps
// within bounds fails.
std::pair<int, int> TextColumns(const StateDump& d) {
  int x0 = -1, x1 = 320;
  bool any = false;
  for (int y = 187; y <= 199; ++y)
    for (int x = 0; x < 320; ++x)
      if (d.Pixel(x, y) != 0) {
        if (!any) x0 = x1 = x, any = true;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
      }
  return {x0, x1};
}

// A script line that lets exactly one more frame pass.
std::string Frames(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "wait 0\n";
  return s;
}

TEST(BoardAdEndToEnd, FirstFrameNextLineAndTheEndScreen) {
  TempDir dir;
  RunResult r = RunHeadless(kBoardAd, {}, "dump frame1\nshot frame1.png\n" + Frames(99) +
                                              "dump frame100\nshot line2.png\nkey Esc\nkey Space\n"
                                              "at-exit dump end\nat-exit shot end.png\n",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  for (const char* f : {"frame1.png", "line2.png", "end.png"}) EXPECT_TRUE(FileExists(dir / f)) << f;

  StateDump first = ReadDump(dir / "frame1");
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(0x13, first.Number("mode"));
  // The first frame's background: the texels at three listed places.
  EXPECT_EQ(RotoTexture[82 * 128 + 113], first.Pixel(0, 0));
  EXPECT_EQ(RotoTexture[4 * 128 + 64], first.Pixel(159, 100));
  EXPECT_EQ(RotoTexture[44 * 128 + 15], first.Pixel(319, 182));
  for (int y = 183; y <= 184; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(0, first.Pixel(x, y)) << x << "," << y;
  // Colour 10 darkened, the rest the default palette.
  EXPECT_EQ(1, first.dac[30]);
  EXPECT_EQ(1, first.dac[31]);
  EXPECT_EQ(1, first.dac[32]);
  EXPECT_EQ(42, first.dac[4 * 3]);
  // Line 1, "- KELMIRR -" at x 100: columns 108 to 195, shadow one more.
  auto [x0, x1] = TextColumns(first);
  EXPECT_GE(x0, 108);
  EXPECT_LE(x1, 196);

  // 99 frames later the second line has begun, 99/35 s of machine time on.
  StateDump hundredth = ReadDump(dir / "frame100");
  ASSERT_TRUE(hundredth.ok);
  EXPECT_NEAR(99.0 / 35 * 1e6, static_cast<double>(hundredth.Number("time_us") - first.Number("time_us")), 100);
  std::tie(x0, x1) = TextColumns(hundredth);
  EXPECT_GE(x0, 103);
  EXPECT_LT(x0, 111);
  EXPECT_LE(x1, 207);
  EXPECT_GT(x1, 198);

  StateDump end = ReadDump(dir / "end");
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(0x03, end.Number("mode"));
  EXPECT_EQ(23, end.Number("cursor_row"));
  EXPECT_EQ(2, end.Number("cursor_col"));
  EXPECT_EQ(1, end.Number("keys_waiting"));  // Space stays for the shell
  EXPECT_EQ(64, end.Number("retraces") - hundredth.Number("retraces"));
  EXPECT_EQ(std::string(80, ' '), end.Row(1));
  // The end screen from row 2, as the decoder draws it on a cleared page.
  BiosSetVideoMode(0x03);
  DrawCrunchedScreen(AdEndScreen.data, 160, AdEndScreen.length);
  EXPECT_EQ(0, std::memcmp(Vga.text, end.text.data(), kTextPageSize));
}

TEST(BoardAdEndToEnd, AKeyDuringLineEightEndsTheAdvertisementThere) {
  // Line 8 runs from frame 694 to 792, that is from 19.8 s to 22.6 s at 35 frames a second.
  TempDir dir;
  RunResult r = RunHeadless(kBoardAd, {}, "wait 21000\ndump last\nshot line8.png\nkey Enter\nat-exit dump end\n",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  StateDump last = ReadDump(dir / "last");
  ASSERT_TRUE(last.ok);
  auto [x0, x1] = TextColumns(last);  // "CALL NOW!" at x 120: columns 128 to 199
  EXPECT_GE(x0, 128);
  EXPECT_LE(x1, 200);
  StateDump end = ReadDump(dir / "end");
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(0x03, end.Number("mode"));
  EXPECT_EQ(0, end.Number("keys_waiting"));
  EXPECT_EQ(64, end.Number("retraces") - last.Number("retraces"));
}

TEST(BoardAdEndToEnd, TheFrameRateSetsTheMachinesPace) {
  struct Case {
    const char* rate;
    double framesPerSecond;
  } cases[] = {{"70", 70}, {"10", 10}};
  for (const Case& c : cases) {
    TempDir dir;
    RunResult r = RunHeadless(kBoardAd, {}, "dump a\n" + Frames(50) + "dump b\nkey Esc\n", dir.path(),
                              {{"MORVA_FRAME_RATE", c.rate}});
    ASSERT_EQ(0, r.status) << r.err;
    long us = ReadDump(dir / "b").Number("time_us") - ReadDump(dir / "a").Number("time_us");
    EXPECT_NEAR(50 / c.framesPerSecond * 1e6, static_cast<double>(us), 100) << c.rate;
  }
}

}  // namespace

namespace {

// A program that keeps running without keys ends 10 minutes of machine time after the
// script's last line.
TEST(BoardAdEndToEnd, RunningOnPastTheScriptEndsAfterTenMinutes) {
  TempDir dir;
  RunResult r = RunHeadless(kBoardAd, {}, "wait 1000\ndump start\nat-exit dump end\n", dir.path());
  EXPECT_EQ(97, r.status);  // the script used up
  EXPECT_NE(std::string::npos, r.err.find("input script used up"));
  long us = ReadDump(dir / "end").Number("time_us") - ReadDump(dir / "start").Number("time_us");
  EXPECT_NEAR(600e6, static_cast<double>(us), 1e5);
}

}  // namespace
