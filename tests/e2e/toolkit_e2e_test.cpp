// The display toolkit and the headless frontend end to end: a script in, PNGs and
// state dumps out.
#include <gtest/gtest.h>

#include "program_runner.h"

namespace {

const std::string kDemo = TOOLKIT_DEMO_BINARY;

TEST(ToolkitEndToEnd, ScriptDrivesTheProgramAndRecordsItsScreens) {
  TempDir dir;
  RunResult r = RunHeadless(kDemo, {}, R"(
shot text.png
dump text
key Enter
shot graphics.png
dump graphics
key Esc
at-exit dump end
)",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  for (const char* f : {"text.png", "graphics.png"}) EXPECT_TRUE(FileExists(dir / f)) << f;

  StateDump text = ReadDump(dir / "text");
  ASSERT_TRUE(text.ok);
  EXPECT_EQ(0x03, text.Number("mode"));
  EXPECT_EQ(0xC9, text.Char(11, 3));
  EXPECT_EQ(0x1F, text.Attr(11, 3));
  EXPECT_EQ("Toolkit", text.Row(4, 12, 7));
  EXPECT_EQ(0x1E, text.Attr(12, 4));
  EXPECT_EQ(0x9E, text.Attr(20, 4));  // the blinking star
  EXPECT_EQ(1, text.Number("cursor_col"));
  EXPECT_EQ(10, text.Number("cursor_row"));

  StateDump gfx = ReadDump(dir / "graphics");
  ASSERT_TRUE(gfx.ok);
  EXPECT_EQ(0x13, gfx.Number("mode"));
  EXPECT_EQ(32, gfx.Pixel(0, 0));
  EXPECT_EQ(76, gfx.Pixel(50, 40));  // top of the A of "APPLY", style 0
  EXPECT_EQ(70, gfx.Pixel(48, 46));
  // The fade-in took 64 retraces after the black palette's one.
  EXPECT_EQ(65, gfx.Number("retraces") - text.Number("retraces"));
  EXPECT_EQ(63, gfx.dac[15 * 3]);

  StateDump end = ReadDump(dir / "end");
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(0x03, end.Number("mode"));
  // The fade-out: exactly 64 retraces, about 0.913 s of machine time.
  EXPECT_EQ(64, end.Number("retraces") - gfx.Number("retraces"));
  long us = end.Number("time_us") - gfx.Number("time_us");
  EXPECT_NEAR(64 * 14268.1, static_cast<double>(us), 14268.1);
}

TEST(ToolkitEndToEnd, UsedUpScriptEndsWith97AndAtExitStillRuns) {
  TempDir dir;
  RunResult r = RunHeadless(kDemo, {}, "at-exit shot last.png\n", dir.path());
  EXPECT_EQ(97, r.status);  // the script used up
  EXPECT_NE(std::string::npos, r.err.find("input script used up"));
  EXPECT_TRUE(FileExists(dir / "last.png"));
}

TEST(ToolkitEndToEnd, BadScriptIsRefusedWithItsLineNumber) {
  TempDir dir;
  RunResult r = RunHeadless(kDemo, {}, "key Enter\nkey Sideways\n", dir.path());
  EXPECT_NE(0, r.status);
  EXPECT_NE(std::string::npos, r.err.find("line 2"));
}

TEST(ToolkitEndToEnd, CtrlBreakAtAKeyReadEndsWith255) {
  TempDir dir;
  RunResult r = RunHeadless(kDemo, {}, "key Ctrl+Break\n", dir.path());
  EXPECT_EQ(255, r.status);
}

}  // namespace
