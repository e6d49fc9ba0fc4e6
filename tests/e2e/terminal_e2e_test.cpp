// Both programs in a terminal: each run in a pseudo-terminal with the terminal
// frontend, its output parsed by libvterm as a terminal would show it, and every cell
// (glyph, foreground, background, blink) and the cursor compared with the headless
// frontend's text page after the same keys. The terminal is waited on by content
// (until it shows the expected page, within a generous time-out), never by sleeping.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cp437.h"
#include "program_runner.h"
#include "pty_terminal.h"
#include "screen_render.h"
#include "vga.h"

namespace {

const std::string kApplicant = APPLICANT_BINARY;
const std::string kBoardAd = BOARDAD_BINARY;

// Terminal bytes of the keys the scripts name.
const std::string kEnter = "\r", kEsc = "\x1b", kPgDn = "\x1b[6~", kCtrlC = "\x03";

uint32_t CodePointOf(uint8_t ch) {
  char buf[4];
  size_t n = Cp437GlyphToUtf8(ch, buf);
  const char* p = buf;
  return NextUtf8(&p, buf + n);
}

// The text colours of a dump's page as the monitor shows them.
void DumpColours(const StateDump& d, uint32_t colours[16]) {
  static VgaState vga;
  static const uint8_t kTextAttributePalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  vga.mode = VideoMode::Text80x25;
  std::memcpy(vga.dac, d.dac.data(), sizeof vga.dac);
  std::memcpy(vga.attributePalette, kTextAttributePalette, sizeof vga.attributePalette);
  vga.colorSelect = 0;
  TextColours(vga, colours);
}

// The cells where the terminal differs from the dump (at most a few, described), or "".
// With `shift`, the terminal has scrolled up by that many rows: its rows 1 to 25 - shift
// - 1 are compared with the page's rows 1 + shift on.
std::string Differences(const PtyTerminal& t, const StateDump& d, bool cursor = true, int shift = 0) {
  if (!d.ok) return "no dump";
  uint32_t colours[16];
  DumpColours(d, colours);
  std::string out;
  int count = 0;
  for (int row = 1; row <= 25 - (shift ? shift + 1 : 0); ++row) {
    for (int col = 1; col <= 80; ++col) {
      uint8_t ch = d.Char(col, row + shift), attr = d.Attr(col, row + shift);
      ScreenCell c = t.Cell(col, row);
      uint32_t fg = colours[attr & 15] & 0xFFFFFF, bg = colours[(attr >> 4) & 7] & 0xFFFFFF;
      bool blank = ch == ' ' || ch == 0 || ch == 255, solid = ch == 219;
      std::string why;
      if (c.codePoint != CodePointOf(ch)) why += " glyph";
      if (!blank && c.fg != fg) why += " foreground";
      if (!solid && c.bg != bg) why += " background";
      if (c.blink != ((attr & 0x80) != 0)) why += " blink";
      if (!why.empty() && ++count <= 4) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "(%d,%d) byte %02X attr %02X, shows U+%04X fg %06X bg %06X:%s; ", col, row, ch,
                      attr, c.codePoint, c.fg, c.bg, why.c_str());
        out += buf;
      }
    }
  }
  if (count > 4) out += std::to_string(count) + " cells differ";
  if (cursor && out.empty()) {
    long col = d.Number("cursor_col"), row = d.Number("cursor_row");
    if (t.CursorColumn() != col || t.CursorRow() != row)
      out = "cursor at " + std::to_string(t.CursorColumn()) + "," + std::to_string(t.CursorRow()) + ", not " +
            std::to_string(col) + "," + std::to_string(row);
  }
  return out;
}

// Waits until the terminal shows the dump's page; on the time-out, what differs.
std::string WaitForPage(PtyTerminal& t, const StateDump& d, bool cursor = true) {
  if (t.WaitFor([&] { return Differences(t, d, cursor).empty(); })) return "";
  return Differences(t, d, cursor);
}

class Terminal : public ::testing::Test {
 protected:
  TempDir dir;
  std::map<std::string, std::string> trueColour{{"MORVA_TERM_COLOR", "24bit"}};
};

TEST_F(Terminal, FormWithTypedTextOnBothPagesShowsAsHeadless) {
  RunResult h = RunHeadless(kApplicant, {},
                            "key Enter\ntext Jet\nkey Enter\ntext J\ndump p1\nkey PgDn\ntext 12\ndump p2\n", dir.path());
  ASSERT_EQ(124, h.status) << h.err;
  StateDump p1 = ReadDump(dir / "p1"), p2 = ReadDump(dir / "p2");
  ASSERT_TRUE(p1.ok && p2.ok);

  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), trueColour));
  t.Send(kEnter + "Jet" + kEnter + "J");
  EXPECT_EQ("", WaitForPage(t, p1));
  t.Send(kPgDn + "12");
  EXPECT_EQ("", WaitForPage(t, p2));
  t.Send(kCtrlC);
  EXPECT_EQ(255, t.WaitExit());
}

TEST_F(Terminal, ViewerPagesAndCreditsShowAsHeadless) {
  std::string record(2000, '\0');
  const char* answers[] = {"Kermit", "KR", "Karl R\x82" "e", "555-0100"};
  for (int i = 0; i < 4; ++i) record.replace(static_cast<size_t>(i) * 80, std::strlen(answers[i]), answers[i]);
  record.replace(1920, 4, "muso");
  std::ofstream(dir / "KR-mus.APP", std::ios::binary) << record;
  RunResult h = RunHeadless(kApplicant, {"/view"},
                            "dump prompt\ntext KR-mus.APP\nkey Enter\ndump page1\nkey 44\ndump page2\nkey 44\n"
                            "at-exit dump end\n",
                            dir.path());
  ASSERT_EQ(0, h.status) << h.err;

  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {"/view"}, dir.path(), trueColour));
  EXPECT_EQ("", WaitForPage(t, ReadDump(dir / "prompt")));
  t.Send("KR-mus.APP" + kEnter);
  EXPECT_EQ("", WaitForPage(t, ReadDump(dir / "page1")));
  t.Send(",");
  EXPECT_EQ("", WaitForPage(t, ReadDump(dir / "page2")));
  t.Send(",");
  EXPECT_EQ(0, t.WaitExit());
  // The credits stay on the terminal, the cursor at the start of row 23 for the prompt.
  EXPECT_EQ("", Differences(t, ReadDump(dir / "end")));
  EXPECT_TRUE(t.CursorVisible());
}

TEST_F(Terminal, CreditsAfterTheTitleMenuShowAsHeadless) {
  RunResult h = RunHeadless(kApplicant, {}, "key Esc\nat-exit dump end\n", dir.path());
  ASSERT_EQ(0, h.status) << h.err;
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), trueColour));
  // The title menu is up (its label found among the blocks) before Escape goes.
  ASSERT_TRUE(t.WaitForText(24, "A R T I S T"));
  t.Send(kEsc);
  EXPECT_EQ(0, t.WaitExit());
  EXPECT_EQ("", Differences(t, ReadDump(dir / "end")));
}

TEST_F(Terminal, BoardAdEndScreenShowsAsHeadless) {
  RunResult h = RunHeadless(kBoardAd, {}, "key Space\nat-exit dump end\n", dir.path());
  ASSERT_EQ(0, h.status) << h.err;
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kBoardAd, {}, dir.path(), trueColour));
  ASSERT_TRUE(t.WaitFor([&] { return t.raw().find("\x1b[2J") != std::string::npos; }));
  t.Send(" ");
  EXPECT_EQ(0, t.WaitExit());
  EXPECT_EQ("", Differences(t, ReadDump(dir / "end")));
}

TEST_F(Terminal, RuntimeErrorReportShowsAsHeadlessAndOnStandardErrorAfterTheScreen) {
  // An abbreviation with a '/' is refused when the form is saved: runtime error 3.
  std::string script = "key Enter\nkey Enter\ntext a/\nkey Enter\n";
  std::string keys = kEnter + kEnter + "a/" + kEnter;
  for (int i = 0; i < 22; ++i) {
    script += "key Enter\n";
    keys += kEnter;
  }
  RunResult h = RunHeadless(kApplicant, {}, script + "at-exit dump end\n", dir.path());
  ASSERT_EQ(3, h.status) << h.err;
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), trueColour));
  t.Send(keys);
  EXPECT_EQ(3, t.WaitExit());
  // Standard error was held while the screen was drawn and comes after the restore, at
  // the cursor on the last row, where its line end scrolls the screen up by one.
  const std::string& raw = t.raw();
  size_t restore = raw.rfind("\x1b[0m\x1b[?25h");
  ASSERT_NE(std::string::npos, restore);
  EXPECT_NE(std::string::npos, raw.find("Runtime error 3 at SaveApplication.\r\n", restore)) << raw.substr(restore);
  EXPECT_EQ("", Differences(t, ReadDump(dir / "end"), false, 1));
  EXPECT_EQ(0u, t.RowText(24).find("Runtime error 3 at SaveApplication."));
}

}  // namespace
