// Both programs in a terminal: each run in a pseudo-terminal with the terminal
// frontend, its output parsed by libvterm as a terminal would show it, and every cell
// (glyph, foreground, background, blink) and the cursor compared with the headless
// frontend's text page after the same keys. The terminal is waited on by content
// (until it shows the expected page, within a generous time-out), never by sleeping.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cell_painter.h"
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

// The cells where the terminal's rows `firstRow` to `lastRow` (1-based) differ from the
// dump's page `shift` rows further down (at most a few, described), or "". A row equal
// to `skipRow` is not compared (a note of the frontend's own over an empty row).
std::string RowDifferences(const PtyTerminal& t, const StateDump& d, int firstRow, int lastRow, int shift,
                           int skipRow = 0) {
  if (!d.ok) return "no dump";
  uint32_t colours[16];
  DumpColours(d, colours);
  std::string out;
  int count = 0;
  for (int row = firstRow; row <= lastRow; ++row) {
    if (row == skipRow) continue;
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
  return out;
}

// Where the terminal's cursor is not the dump's, `shift` rows up, or "".
std::string CursorDifference(const PtyTerminal& t, const StateDump& d, int shift) {
  long col = d.Number("cursor_col"), row = d.Number("cursor_row") - shift;
  if (t.CursorColumn() == col && t.CursorRow() == row) return "";
  return "cursor at " + std::to_string(t.CursorColumn()) + "," + std::to_string(t.CursorRow()) + ", not " +
         std::to_string(col) + "," + std::to_string(row);
}

// The cells where the terminal differs from the dump (at most a few, described), or "".
// With `shift`, the terminal has scrolled up by that many rows: its rows 1 to 25 - shift
// - 1 are compared with the page's rows 1 + shift on.
std::string Differences(const PtyTerminal& t, const StateDump& d, bool cursor = true, int shift = 0) {
  std::string out = RowDifferences(t, d, 1, 25 - (shift ? shift + 1 : 0), shift);
  if (cursor && out.empty()) out = CursorDifference(t, d, 0);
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
  ASSERT_EQ(97, h.status) << h.err;  // the script used up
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

// A musician's record KR-mus.APP in `dir`, viewed headless: the dumps prompt, page1,
// page2 and end (the credits) of its two pages read with ',' as the key.
RunResult ViewRecordHeadless(const TempDir& dir) {
  std::string record(2000, '\0');
  const char* answers[] = {"Kermit", "KR", "Karl R\x82" "e", "555-0100"};
  for (int i = 0; i < 4; ++i) record.replace(static_cast<size_t>(i) * 80, std::strlen(answers[i]), answers[i]);
  record.replace(1920, 4, "muso");
  std::ofstream(dir / "KR-mus.APP", std::ios::binary) << record;
  return RunHeadless(kApplicant, {"/view"},
                     "dump prompt\ntext KR-mus.APP\nkey Enter\ndump page1\nkey 44\ndump page2\nkey 44\n"
                     "at-exit dump end\n",
                     dir.path());
}

TEST_F(Terminal, ViewerPagesAndCreditsShowAsHeadless) {
  RunResult h = ViewRecordHeadless(dir);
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

namespace {

// ---- the restore on every way out ----

struct WayOut {
  const char* name;
  std::function<void(PtyTerminal&)> end;
  int status;
};

TEST_F(Terminal, EveryWayOutRestoresTheTerminal) {
  const WayOut ways[] = {
      {"Escape on the title menu, the normal end", [](PtyTerminal& t) { t.Send(kEsc); }, 0},
      {"Ctrl+Break in a form", [](PtyTerminal& t) {
         t.Send(kEnter);
         EXPECT_TRUE(t.WaitForTextAnywhere("Comments :"));
         t.Send(kCtrlC);
       }, 255},
      {"SIGTERM", [](PtyTerminal& t) { kill(t.pid(), SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", [](PtyTerminal& t) { kill(t.pid(), SIGHUP); }, 128 + SIGHUP},
      {"SIGINT", [](PtyTerminal& t) { kill(t.pid(), SIGINT); }, 128 + SIGINT},
      {"a crash (SIGSEGV)", [](PtyTerminal& t) { kill(t.pid(), SIGSEGV); }, 128 + SIGSEGV},
      {"an abort (SIGABRT)", [](PtyTerminal& t) { kill(t.pid(), SIGABRT); }, 128 + SIGABRT},
  };
  for (const WayOut& w : ways) {
    SCOPED_TRACE(w.name);
    PtyTerminal t(80, 25);
    ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), {{"MORVA_TERM_GRAPHICS", "blocks"}}));
    // The title menu is drawn, its cursor hidden and the modes set.
    ASSERT_TRUE(t.WaitForText(24, "A R T I S T"));
    EXPECT_FALSE(t.CursorVisible());
    termios running = t.Modes();
    EXPECT_EQ(0u, running.c_lflag & (ICANON | ECHO | ISIG));
    w.end(t);
    EXPECT_EQ(w.status, t.WaitExit());
    EXPECT_EQ("", t.ModesChangedSinceStart());
    EXPECT_TRUE(t.CursorVisible());
    // The colours are reset after the last drawing.
    const std::string& raw = t.raw();
    size_t restore = raw.rfind("\x1b[0m\x1b[?25h");
    ASSERT_NE(std::string::npos, restore);
    EXPECT_EQ(std::string::npos, raw.find("\x1b[38", restore));
    EXPECT_EQ(std::string::npos, raw.find("\x1b[48", restore));
  }
}

TEST_F(Terminal, ALostTerminalEndsTheProgramAtOnceWithoutSaving) {
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), trueColour));
  // Half-way through a form, with an abbreviation typed: nothing may be saved.
  t.Send(kEnter + "Jet" + kEnter + "JT");
  ASSERT_TRUE(t.WaitForTextAnywhere("Abbreviation : [JT]"));
  t.Hangup();
  int status = t.WaitExit();
  EXPECT_EQ(129, status);  // SIGHUP from the kernel, or the lost link's own status
  EXPECT_FALSE(FileExists(dir / "JT-art.APP"));
}

TEST_F(Terminal, PastedTextReachesTheProgramWhole) {
  // 110 characters at once, far more than the BIOS buffer's 15: the viewer's line
  // takes them all as the program reads them.
  std::string text;
  for (int i = 0; i < 110; ++i) text.push_back(static_cast<char>('a' + i % 26));
  RunResult h = RunHeadless(kApplicant, {"/view"}, "text " + text + "\ndump typed\n", dir.path());
  ASSERT_EQ(97, h.status) << h.err;  // the script used up
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {"/view"}, dir.path(), trueColour));
  t.Send(text);
  EXPECT_EQ("", WaitForPage(t, ReadDump(dir / "typed")));
  t.Send(kCtrlC);
  EXPECT_EQ(255, t.WaitExit());
}

TEST_F(Terminal, ASmallTerminalSaysSoUntilItIsMadeLarger) {
  RunResult h = RunHeadless(kApplicant, {"/view"}, "dump prompt\n", dir.path());
  PtyTerminal t(60, 20);
  ASSERT_TRUE(t.Start(kApplicant, {"/view"}, dir.path(), trueColour));
  // Wrapped at blanks to the width, the last column left alone.
  ASSERT_TRUE(t.WaitForText(2, "please make it larger")) << t.RowText(1) << "|" << t.RowText(2);
  EXPECT_EQ("applicant: needs 80x24 or larger, the terminal is 60x20;", t.RowText(1).substr(0, 56));
  EXPECT_EQ(std::string(60, ' '), t.RowText(3));
  t.Resize(100, 30);
  EXPECT_EQ("", WaitForPage(t, ReadDump(dir / "prompt")));
  // The prompt still answers.
  t.Send(kCtrlC);
  EXPECT_EQ(255, t.WaitExit());
}

TEST_F(Terminal, AVerySmallTerminalGetsAsMuchOfTheMessageAsFits) {
  PtyTerminal t(20, 3);
  ASSERT_TRUE(t.Start(kApplicant, {"/view"}, dir.path(), trueColour));
  ASSERT_TRUE(t.WaitForText(3, "the terminal is"));
  EXPECT_EQ("applicant: needs    ", t.RowText(1));
  EXPECT_EQ("80x24 or larger,    ", t.RowText(2));
  t.Send(kCtrlC);
  EXPECT_EQ(255, t.WaitExit());
}

// ---- what the terminal answers ----

struct Detection {
  const char* name;
  std::string reply;  // "" for none at all
  const char* graphics;
  const char* charset;
  const char* colours;
  const char* drawnWith;  // bytes that only that kind of picture has
};

TEST_F(Terminal, TheRepliesChooseHowTheTitleMenuIsShown) {
  const Detection cases[] = {
      {"a sixel terminal", "\x1b[?63;1;2;4;6;9;15;22c", "graphics sixel", "UTF-8", "16 colours", "\x1bP"},
      {"a CTerm", "\x1b[=67;84;101;114;109;1;318c", "graphics sixel", "code page 437", "16 colours", "\x1bP"},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "graphics kitty", "UTF-8", "16 colours", "\x1b_Ga=T"},
      {"no reply at all", "", "graphics blocks16", "UTF-8", "16 colours", "\xe2\x96\x80"},
  };
  for (const Detection& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal t(80, 25, false);
    ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), {{"MORVA_TERM_STATS", "1"}, {"MORVA_TERM_QUERY_MS", "400"}}));
    ASSERT_TRUE(t.WaitFor([&] { return t.raw().find("\x1b[c") != std::string::npos; }));
    // The queries: kitty's graphics query, the cell's and the text area's size, then the
    // device attributes.
    EXPECT_EQ(0u, t.raw().find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c"));
    if (!c.reply.empty()) {
      t.Send(c.reply);
      t.AnswerQueries();  // as a terminal that answered goes on answering
    }
    ASSERT_TRUE(t.WaitFor([&] { return t.raw().find(c.drawnWith) != std::string::npos; }));
    t.Send(kEsc);
    EXPECT_EQ(0, t.WaitExit());
    const std::string& raw = t.raw();
    size_t stats = raw.find("frames drawn");
    ASSERT_NE(std::string::npos, stats) << raw.substr(raw.size() > 400 ? raw.size() - 400 : 0);
    std::string line = raw.substr(stats, raw.find('\n', stats) - stats);
    EXPECT_NE(std::string::npos, line.find(c.graphics)) << line;
    EXPECT_NE(std::string::npos, line.find(c.charset)) << line;
    EXPECT_NE(std::string::npos, line.find(c.colours)) << line;
  }
}

// ---- block pictures ----

// The box average of the dump's picture over a cell half, as 0xRRGGBB.
uint32_t BoxAverage(const StateDump& d, int x0, int x1, int y0, int y1) {
  uint32_t r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = &d.dac[static_cast<size_t>(d.Pixel(x, y)) * 3];
      r += ExpandDacComponent(c[0]);
      g += ExpandDacComponent(c[1]);
      b += ExpandDacComponent(c[2]);
      ++n;
    }
  return (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
  return d;
}

// A 16-colour cell's colours as the PC's colours (the terminal's own palette aside):
// ANSI numbers, bold making the foreground bright.
void AsPcColours(ScreenCell* c) {
  static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (c->fgIndex >= 0) c->fg = kPcColours[kPcOfAnsi[c->fgIndex & 7] + ((c->fgIndex & 8) || c->bold ? 8 : 0)];
  if (c->bgIndex >= 0) c->bg = kPcColours[kPcOfAnsi[c->bgIndex & 7] + (c->bgIndex & 8)];
}

// The upper and lower half of a block cell as shown.
void Halves(const ScreenCell& c, uint32_t* upper, uint32_t* lower) {
  switch (c.codePoint) {
    case 0x2580: *upper = c.fg; *lower = c.bg; break;   // ▀
    case 0x2584: *upper = c.bg; *lower = c.fg; break;   // ▄
    case 0x2588: *upper = *lower = c.fg; break;         // █
    default: *upper = *lower = c.bg; break;              // a space
  }
}

// The rows (0-based, on 25) where the title menu's text is put over the blocks.
bool TextRow(int row) { return row == 19 || row == 20 || row == 22 || row == 23; }

std::string BlockDifferences(const PtyTerminal& t, const StateDump& d, bool sixteen, int tolerance) {
  std::string out;
  int count = 0;
  for (int row = 0; row < 25; ++row) {
    if (TextRow(row)) continue;
    for (int col = 0; col < 80; ++col) {
      int x0 = col * 4, x1 = x0 + 4, y0 = row * 8, ym = y0 + 4, y1 = y0 + 8;
      uint32_t wantUpper = BoxAverage(d, x0, x1, y0, ym), wantLower = BoxAverage(d, x0, x1, ym, y1);
      uint32_t upper, lower;
      ScreenCell cell = t.Cell(col + 1, row + 1);
      if (sixteen) AsPcColours(&cell);
      Halves(cell, &upper, &lower);
      bool ok;
      if (sixteen) {
        int u = NearestPcColour(wantUpper, 16), l = NearestPcColour(wantLower, 16);
        // Both halves bright: the lower shows as the nearest dark colour.
        ok = NearestPcColour(upper, 16) == u &&
             (NearestPcColour(lower, 16) == l || (u >= 8 && l >= 8 && NearestPcColour(lower, 16) == NearestPcColour(wantLower, 8)));
      } else {
        ok = ChannelDistance(upper, wantUpper) <= tolerance && ChannelDistance(lower, wantLower) <= tolerance;
      }
      if (!ok && ++count <= 3) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "(%d,%d) shows U+%04X %06X/%06X, the shot %06X/%06X; ", col, row,
                      t.Cell(col + 1, row + 1).codePoint, upper, lower, wantUpper, wantLower);
        out += buf;
      }
    }
  }
  if (count > 3) out += std::to_string(count) + " cells differ";
  return out;
}

TEST_F(Terminal, BlockTiersShowTheTitleMenuAsTheBoxAveragedShotWithItsWordsReadable) {
  RunResult h = RunHeadless(kApplicant, {}, "dump menu\n", dir.path());
  ASSERT_EQ(97, h.status) << h.err;  // the script used up
  StateDump menu = ReadDump(dir / "menu");
  ASSERT_TRUE(menu.ok);
  for (bool sixteen : {false, true}) {
    SCOPED_TRACE(sixteen ? "blocks16" : "blocks");
    PtyTerminal t(80, 25);
    ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(),
                        {{"MORVA_TERM_GRAPHICS", sixteen ? "blocks16" : "blocks"},
                         {"MORVA_TERM_COLOR", sixteen ? "16" : "24bit"}}));
    // Each half of a cell within 1 of the shot's box average in every channel (the
    // rounding of the average), or in 16 colours the nearest colour.
    std::string diff;
    bool same = t.WaitFor([&] { return (diff = BlockDifferences(t, menu, sixteen, 1)).empty(); });
    EXPECT_TRUE(same) << diff;
    EXPECT_NE(std::string::npos, t.RowText(20).find("A P P L Y   A S   A N   :")) << t.RowText(20);
    EXPECT_NE(std::string::npos, t.RowText(24).find("A R T I S T")) << t.RowText(24);
    EXPECT_NE(std::string::npos, t.RowText(24).find("C O D E R")) << t.RowText(24);
    EXPECT_NE(std::string::npos, t.RowText(24).find("M U S I C I A N")) << t.RowText(24);
    // The selected kind stands out: ARTIST's letters differ in colour from CODER's. (The
    // row is all ASCII: the black below the picture is spaces.)
    int a = static_cast<int>(t.RowText(24).find("A R T")), c = static_cast<int>(t.RowText(24).find("C O D"));
    ScreenCell artist = t.Cell(a + 1, 24), coder = t.Cell(c + 1, 24);
    if (sixteen) {
      AsPcColours(&artist);
      AsPcColours(&coder);
    }
    EXPECT_NE(artist.fg, coder.fg);
    t.Send(kEsc);
    EXPECT_EQ(0, t.WaitExit());
  }
}

TEST_F(Terminal, BoardAdsLineReadsUnderItsPictureInTheBlocks) {
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kBoardAd, {}, dir.path(), {{"MORVA_TERM_GRAPHICS", "blocks"}}));
  // The first line, while the picture turns above it.
  EXPECT_TRUE(t.WaitForText(25, "K E L M I R R")) << t.RowText(25);
  t.Send(" ");
  EXPECT_EQ(0, t.WaitExit());
}

// ---- a slow terminal ----

TEST_F(Terminal, OnASlowTerminalFramesAreDroppedAndWhatWaitsStaysBounded) {
  PtyTerminal t(120, 40);
  ASSERT_TRUE(t.Start(kBoardAd, {}, dir.path(), {{"MORVA_TERM_GRAPHICS", "blocks"}, {"MORVA_TERM_COLOR", "24bit"},
                                                 {"MORVA_TERM_STATS", "1"}}));
  t.Throttle(2048, 20);  // about 100 KB a second
  ASSERT_TRUE(t.WaitFor([&] { return t.raw().size() > 300000; }));
  t.Throttle(0, 0);
  t.Send(" ");
  EXPECT_EQ(0, t.WaitExit());
  const std::string& raw = t.raw();
  size_t stats = raw.find("frames drawn");
  ASSERT_NE(std::string::npos, stats);
  std::string line = raw.substr(stats, raw.find('\n', stats) - stats);
  size_t waiting = line.find("at most ", line.find("bytes sent"));
  ASSERT_NE(std::string::npos, waiting) << line;
  long peak = std::atol(line.c_str() + waiting + 8);
  // One frame of 120x40 cells at most waits, never a queue of them.
  EXPECT_LT(peak, 120 * 40 * 45) << line;
  EXPECT_GT(peak, 0) << line;
}

}  // namespace

namespace {

// ---- a terminal of 24 rows ----

const std::string kRowsDemo = ROWS_DEMO_BINARY;
const char kNote[] = ": 24 of the screen's 25 rows shown";

// The row (1-based) of the 24-row terminal that shows the frontend's note, or 0.
int NoteRow(const PtyTerminal& t) {
  for (int row = 1; row <= t.rows(); ++row)
    if (t.RowText(row).find(kNote) != std::string::npos) return row;
  return 0;
}

// What differs between a 24-row terminal and the dump's page shown from its row `top` +
// 1 (the note's row aside), cursor included.
std::string WindowDifferences(const PtyTerminal& t, const StateDump& d, int top) {
  std::string out = RowDifferences(t, d, 1, 24, top, NoteRow(t));
  if (out.empty()) out = CursorDifference(t, d, top);
  return out;
}

std::string WaitForWindow(PtyTerminal& t, const StateDump& d, int top) {
  if (t.WaitFor([&] { return WindowDifferences(t, d, top).empty(); })) return "";
  return WindowDifferences(t, d, top);
}

class ShortTerminal : public Terminal {};

TEST_F(ShortTerminal, AWholeApplicationIsTypedAndSavedOnTwentyFourRows) {
  // Every field answered, page 1 and page 2 looked at on the way.
  std::string script = "key Enter\ntext Jet\nkey Enter\ntext JT\nkey Enter\ndump p1\n";
  std::string keys = kEnter + "Jet" + kEnter + "JT" + kEnter;
  for (int i = 0; i < 10; ++i) {
    script += "text a" + std::to_string(i) + "\nkey Enter\n";
    keys += "a" + std::to_string(i) + kEnter;
  }
  script += "dump p2\n";
  for (int i = 0; i < 12; ++i) {
    script += "text b" + std::to_string(i) + "\nkey Enter\n";
    keys += "b" + std::to_string(i) + kEnter;
  }
  TempDir headless;
  RunResult h = RunHeadless(kApplicant, {}, script + "key Esc\n", headless.path());
  ASSERT_EQ(0, h.status) << h.err;
  ASSERT_TRUE(FileExists(headless / "JT-art.APP"));

  PtyTerminal t(80, 24);
  ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), trueColour));
  // The title menu's words are in the 24 rows; Enter on it opens the form.
  ASSERT_TRUE(t.WaitForTextAnywhere("A R T I S T"));
  const size_t cut = keys.find("a0");
  t.Send(keys.substr(0, cut));
  // Row 25 is empty on both pages: the window shows rows 1 to 24.
  EXPECT_EQ("", WaitForWindow(t, ReadDump(headless / "p1"), 0));
  const size_t page2 = keys.find("b0");
  t.Send(keys.substr(cut, page2 - cut));
  EXPECT_EQ("", WaitForWindow(t, ReadDump(headless / "p2"), 0));
  t.Send(keys.substr(page2));
  ASSERT_TRUE(t.WaitForTextAnywhere("A R T I S T"));
  t.Send(kEsc);
  EXPECT_EQ(0, t.WaitExit());
  EXPECT_EQ(ReadBytes(headless / "JT-art.APP"), ReadBytes(dir / "JT-art.APP"));
}

TEST_F(ShortTerminal, TheViewersTwoPagesAreReadOnTwentyFourRows) {
  RunResult h = ViewRecordHeadless(dir);
  ASSERT_EQ(0, h.status) << h.err;
  PtyTerminal t(80, 24);
  ASSERT_TRUE(t.Start(kApplicant, {"/view"}, dir.path(), trueColour));
  EXPECT_EQ("", WaitForWindow(t, ReadDump(dir / "prompt"), 0));
  t.Send("KR-mus.APP" + kEnter);
  EXPECT_EQ("", WaitForWindow(t, ReadDump(dir / "page1"), 0));
  EXPECT_NE(std::string::npos, t.RowText(16).find("Kermit")) << t.RowText(16);
  t.Send(",");
  EXPECT_EQ("", WaitForWindow(t, ReadDump(dir / "page2"), 0));
  t.Send(",");
  EXPECT_EQ(0, t.WaitExit());
  // The credits stay, without the note, the cursor where the program left it.
  EXPECT_EQ("", WindowDifferences(t, ReadDump(dir / "end"), 0));
  EXPECT_EQ(0, NoteRow(t));
}

TEST_F(ShortTerminal, TheNoteIsShownOnceOnAnEmptyRowThenGoes) {
  RunResult h = RunHeadless(kApplicant, {"/view"}, "dump prompt\n", dir.path());
  ASSERT_EQ(97, h.status) << h.err;
  StateDump prompt = ReadDump(dir / "prompt");
  PtyTerminal t(80, 24);
  ASSERT_TRUE(t.Start(kApplicant, {"/view"}, dir.path(), trueColour));
  ASSERT_TRUE(t.WaitFor([&] { return NoteRow(t) != 0; }));
  // On the first empty row, the prompt's rows all there.
  EXPECT_EQ(7, NoteRow(t));
  EXPECT_EQ("", RowDifferences(t, prompt, 1, 6, 0));
  EXPECT_EQ(0u, t.RowText(7).find("applicant: 24 of the screen's 25 rows shown; the view follows the cursor"));
  // After a few seconds it goes, and does not come back.
  ASSERT_TRUE(t.WaitFor([&] { return NoteRow(t) == 0; }));
  EXPECT_EQ("", WaitForWindow(t, prompt, 0));
  t.Send("x");
  ASSERT_TRUE(t.WaitForText(5, "VIEW : x"));
  EXPECT_EQ(0, NoteRow(t));
  size_t notes = 0;
  for (size_t at = t.raw().find(kNote); at != std::string::npos; at = t.raw().find(kNote, at + 1)) ++notes;
  EXPECT_EQ(1u, notes);
  t.Send(kCtrlC);
  EXPECT_EQ(255, t.WaitExit());
}

struct WindowCase {
  const char* name;
  const char* shown;    // text the window shows
  const char* hidden;   // text of the row left out
  int cursorRow;        // on the terminal, 1-based
};

TEST_F(ShortTerminal, TheRowLeftOutKeepsTheCursorInViewAndHidesAnEmptyRow) {
  const WindowCase steps[] = {
      {"text at both ends, the cursor between: rows 1 to 24", "step 1", "last row", 13},
      {"the cursor on row 25: rows 2 to 25", "step 2", "first row", 24},
      {"the cursor back on row 1: rows 1 to 24", "step 3", "last row", 1},
      {"row 1 emptied: rows 2 to 25", "step 4", "", 12},
  };
  PtyTerminal t(80, 24);
  ASSERT_TRUE(t.Start(kRowsDemo, {}, dir.path(), trueColour));
  for (const WindowCase& c : steps) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(t.WaitForTextAnywhere(c.shown));
    const bool top = c.cursorRow != 24 && c.cursorRow != 12;
    EXPECT_TRUE(t.WaitFor([&] {
      return t.CursorRow() == c.cursorRow &&
             (top ? t.RowText(1).find("first row") == 0 : t.RowText(24).find("last row") == 0);
    })) << t.RowText(1) << "|" << t.RowText(24) << "| cursor row " << t.CursorRow();
    if (*c.hidden) {
      for (int row = 1; row <= 24; ++row) EXPECT_EQ(std::string::npos, t.RowText(row).find(c.hidden)) << row;
    }
    // The window moved by a scroll of the terminal (about 100 bytes): the rows of text
    // between the ends are not sent again (a scroll the wrong way costs 500).
    if (&c != steps) {
      EXPECT_LT(t.TakeNew().size(), 250u);
    }
    t.TakeNew();
    t.Send(" ");
  }
  EXPECT_EQ(0, t.WaitExit());
}

struct ProgramScreen {
  const char* name;
  const std::string* binary;
  std::vector<std::string> args;
  const char* script;  // headless keys up to the screen, then "dump s"
  std::string keys;    // the same keys for the terminal
  int top;             // the first row shown, 0-based
};

TEST_F(ShortTerminal, TheProgramsScreensLeaveOutTheirEmptyRow) {
  const ProgramScreen screens[] = {
      {"the viewer's prompt (row 1 holds its title)", &kApplicant, {"/view"}, "dump s\n", "", 0},
      {"the form's page 1", &kApplicant, {}, "key Enter\ndump s\n", kEnter, 0},
      {"the form's page 2 (both ends empty)", &kApplicant, {}, "key Enter\nkey PgDn\ndump s\n", kEnter + kPgDn, 0},
      {"the credits", &kApplicant, {}, "key Esc\nat-exit dump s\n", kEsc, 0},
      {"the board advertisement's end screen", &kBoardAd, {}, "key Space\nat-exit dump s\n", " ", 0},
  };
  for (const ProgramScreen& c : screens) {
    SCOPED_TRACE(c.name);
    TempDir run;
    RunResult h = RunHeadless(*c.binary, c.args, c.script, run.path());
    StateDump d = ReadDump(run / "s");
    ASSERT_TRUE(d.ok) << h.err;
    PtyTerminal t(80, 24);
    ASSERT_TRUE(t.Start(*c.binary, c.args, run.path(), {{"MORVA_TERM_COLOR", "24bit"}, {"MORVA_TERM_GRAPHICS", "blocks"}}));
    if (*c.binary == kBoardAd) {
      ASSERT_TRUE(t.WaitFor([&] { return t.raw().find("\x1b[2J") != std::string::npos; }));
    } else if (c.args.empty()) {
      ASSERT_TRUE(t.WaitForTextAnywhere("A R T I S T"));
    }
    t.Send(c.keys);
    EXPECT_EQ("", WaitForWindow(t, d, c.top));
    t.Send(kCtrlC);
    t.WaitExit();
  }
}

}  // namespace

namespace {

// ---- the text tier, for slow links ----

TEST_F(Terminal, TheTextTierShowsTheMenusWordsInColourWithoutThePictureInFewBytes) {
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), {{"MORVA_TERM_GRAPHICS", "text"}, {"MORVA_TERM_COLOR", "24bit"}}));
  ASSERT_TRUE(t.WaitForText(24, "M U S I C I A N"));
  EXPECT_NE(std::string::npos, t.RowText(20).find("A P P L Y   A S   A N   :")) << t.RowText(20);
  // No picture: no half blocks, no sixel; the rows above the words are empty.
  EXPECT_EQ(std::string::npos, t.raw().find("\xe2\x96\x80"));
  EXPECT_EQ(std::string::npos, t.raw().find("\x1bP"));
  for (int row = 1; row < 19; ++row) EXPECT_EQ(std::string(80, ' '), t.RowText(row)) << row;
  // The selected kind in its own colour, once the fade-in is over.
  int a = static_cast<int>(t.RowText(24).find("A R T")), c = static_cast<int>(t.RowText(24).find("C O D"));
  EXPECT_TRUE(t.WaitFor([&] { return t.Cell(a + 1, 24).fg != t.Cell(c + 1, 24).fg; }));
  // The whole menu, the fade-in's frames with it, in a few kilobytes (blocks: 60 KB).
  EXPECT_LT(t.raw().size(), 6000u);
  // The selection moved redraws the words' pixels: the text is looked for anew (not
  // kept from the fade, which changed only the palette), and CODER stands out instead.
  int m = static_cast<int>(t.RowText(24).find("M U S"));
  t.Send("\x1b[C");
  EXPECT_TRUE(t.WaitFor([&] {
    return t.Cell(c + 1, 24).fg != t.Cell(m + 1, 24).fg && t.Cell(a + 1, 24).fg == t.Cell(m + 1, 24).fg;
  }));
  t.Send(kEsc);
  EXPECT_EQ(0, t.WaitExit());
}

}  // namespace
