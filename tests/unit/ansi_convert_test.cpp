// The ANSI art converter: how it plays art, what it refuses, and the bytes it makes.
#include "ansi_convert.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "crunch_reference.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

ansi::Painting Paint(std::string_view s) { return ansi::PaintAnsi(Bytes(s)); }

// The options are destination row, first allowed row and last allowed row, so by default art
// starts at row 1 and may fill all 25 rows.
ansi::Conversion Convert(std::string_view s, int dest = 1, int first = 1, int last = 25) {
  return ansi::ConvertAnsi(Bytes(s), {dest, first, last});
}

// Art followed by a Ctrl-Z, an optional comment block and a SAUCE record.
std::string WithSauce(std::string art, int width, uint8_t flags, int comments = 0,
                      uint8_t dataType = 1, bool ctrlZ = true) {
  std::string s = std::move(art);
  if (ctrlZ) s += '\x1a';
  if (comments > 0) {
    s += "COMNT";
    s += std::string(static_cast<size_t>(64 * comments), 'c');
  }
  // The 128-byte record holds the id, 75 bytes of title, author and group, the date, a 4-byte file
  // size, data type, file type, and the width as a little-endian word, e.g. 100 gives bytes 100
  // and 0.
  std::string rec = "SAUCE00";
  rec += std::string(35 + 20 + 20, ' ');
  rec += "19970412";
  rec += std::string(4, '\0');
  rec += static_cast<char>(dataType);
  rec += '\x01';
  rec += static_cast<char>(width & 0xFF);
  rec += static_cast<char>(width >> 8);
  rec += std::string(6, '\0');
  rec += static_cast<char>(comments);
  rec += static_cast<char>(flags);
  rec += std::string(22, '\0');
  EXPECT_EQ(128u, rec.size());
  return s + rec;
}

// What of an attribute shows for a glyph, as a VGA draws it.
uint8_t Shown(uint8_t ch, uint8_t attr) {
  // A blank glyph shows only its background bits, e.g. a space under 0x9E shows 0x10.
  if (ch == 0 || ch == ' ' || ch == 255) return attr & 0x70;
  // A full block that does not blink covers its cell, so 219 under 0x14 shows 0x04.
  if (ch == 219 && !(attr & 0x80)) return attr & 0x8F;
  return attr;
}

// Checks that the bytes show the painting on rows dest..25 and keep the format's rules.
void ExpectShowsPainting(const ansi::Conversion& conv, int dest, const std::string& context) {
  SCOPED_TRACE(context);
  const auto& bytes = conv.bytes;
  // The reference decoder replays the bytes from row dest; every byte must be used, the last must
  // end a line, no cell may come before the first foreground code, and the page must not be left.
  auto d = crunch_reference::Decode(bytes.data(), bytes.size(), dest);
  EXPECT_EQ(bytes.size(), d.consumed);
  EXPECT_TRUE(d.endsOnNewLine);
  EXPECT_FALSE(d.cellBeforeForeground);
  EXPECT_LE(d.longestLine, 80);
  EXPECT_FALSE(d.LeftPage());
  bool blinks = false;
  for (int r = 1; r <= 25; ++r) {
    int len = conv.painting.RowLength(r);
    for (int c = 1; c <= 80; ++c) {
      const auto& got = d.At(r, c);
      ansi::PaintedCell want = conv.painting.At(r, c);
      // Only visible blinking counts: a blinking space masks to 0x70 in Shown and so does not
      // allow blink codes.
      if (want.written && (want.attr & 0x80) && Shown(want.ch, want.attr) & 0x80) blinks = true;
      // Cells past the painted row length must stay untouched, so encodings carry no trailing
      // spaces.
      if (c > len) {
        ASSERT_FALSE(got.written) << "row " << r << " col " << c << " was never painted";
      } else if (want.written) {
        ASSERT_TRUE(got.written) << r << "," << c;
        ASSERT_EQ(want.ch, got.ch) << r << "," << c;
        ASSERT_EQ(Shown(want.ch, want.attr), Shown(got.ch, got.attr)) << r << "," << c;
      } else {  // skipped by the cursor: a space on black
        ASSERT_TRUE(got.written) << r << "," << c;
        ASSERT_EQ(' ', got.ch);
        ASSERT_EQ(0, got.attr & 0x70) << r << "," << c;
      }
    }
  }
  // Art with no visible blinking must be encoded without the blink or reserved codes.
  if (!blinks) {
    EXPECT_FALSE(d.usedBlinkOrReserved);
  }
}

TEST(Sauce, ReadsTheRecordAndFindsTheArt) {
  struct Case {
    const char* what;
    std::string file;
    bool present;
    int width;
    bool ice;
    size_t artLength;
  };
  // Flag 0x01 turns iCE colours on and 0x04 alone does not; a data type other than 1 gives width 0
  // though the record is present.
  const Case cases[] = {
      {"no record: the art ends at Ctrl-Z", std::string("abc\x1aXYZ", 7), false, 0, false, 3},
      {"no record, no Ctrl-Z", "abcdef", false, 0, false, 6},
      {"record with width and iCE flag", WithSauce("abcd", 100, 0x01), true, 100, true, 4},
      {"record, blinking colours", WithSauce("ab", 80, 0x04), true, 80, false, 2},
      {"comment block and no Ctrl-Z", WithSauce("abc", 80, 0, 2, 1, false), true, 80, false, 3},
      {"not character art: no width", WithSauce("abc", 80, 0, 0, 5), true, 0, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting at 999 shows that ReadSauce sets the art length in every case, e.g. 3 for "abc"
    // before a Ctrl-Z with no record.
    size_t artLength = 999;
    auto bytes = Bytes(c.file);
    ansi::Sauce s = ansi::ReadSauce(bytes, &artLength);
    EXPECT_EQ(c.present, s.present);
    EXPECT_EQ(c.width, s.width);
    EXPECT_EQ(c.ice, s.iceColours);
    EXPECT_EQ(c.artLength, artLength);
  }
}

TEST(Paint, SelectGraphicRendition) {
  struct Case {
    const char* art;
    uint8_t attr;
  };
  // Bits are blink 0x80, background 0x70 and foreground 0x0F, e.g. 0;1;5;36;42 gives 0x80 + green
  // 0x20 + bright cyan 0x0B = 0xAB.
  const Case cases[] = {
      {"X", 0x07},                          // the default is light grey on black
      {"\x1b[31mX", 0x04},                  // SGR red is attribute colour 4
      {"\x1b[34mX", 0x01},                  // SGR blue is attribute colour 1
      {"\x1b[1;33mX", 0x0E},                // bold makes the foreground bright
      {"\x1b[0;1;5;36;42mX", 0xAB},         // blink sets bit 7
      {"\x1b[1;31m\x1b[22mX", 0x04},
      {"\x1b[5m\x1b[25mX", 0x07},
      {"\x1b[35;44m\x1b[39;49mX", 0x07},
      {"\x1b[7mX", 0x70},                   // reverse video
      {"\x1b[93mX", 0x0E},                  // bright foreground without bold
      {"\x1b[1;32;45m\x1b[mX", 0x07},       // an empty SGR resets
      {"\x1b[38;5;200;32mX", 0x02},         // 256-colour selections are skipped whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.art);
    auto p = Paint(c.art);
    ASSERT_TRUE(p.At(1, 1).written);
    EXPECT_EQ('X', p.At(1, 1).ch);
    EXPECT_EQ(c.attr, p.At(1, 1).attr);
  }
}

TEST(Paint, CursorMovements) {
  struct Case {
    const char* art;
    int row, col;  // where the final X lands
  };
  // Rows and columns count from 1: after "ab" the cursor is at column 3, so 3C puts X at column 6;
  // a bare line feed also returns to column 1.
  const Case cases[] = {
      {"ab\x1b[3CX", 1, 6},
      {"\x1b[5;10HX", 5, 10},
      {"\x1b[7fX", 7, 1},
      {"\x1b[HX", 1, 1},
      {"abc\x1b[2DX", 1, 2},
      {"abc\x1b[99DX", 1, 1},           // back stops at column 1
      {"a\x1b[200CX", 1, 80},           // forward stops at the last column
      {"\r\n\r\n\r\nab\x1b[2AX", 2, 3},
      {"ab\x1b[3BX", 4, 3},
      {"\x1b[3;4H\x1b[s\x1b[20;1Hzz\x1b[uX", 3, 4},
      {"abc\rX", 1, 1},
      {"abc\nX", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.art);
    auto p = Paint(c.art);
    EXPECT_EQ('X', p.At(c.row, c.col).ch);
    EXPECT_TRUE(p.At(c.row, c.col).written);
  }
}

TEST(Paint, SkippedCellsAreNotWritten) {
  auto p = Paint("a\x1b[3Cb");
  EXPECT_TRUE(p.At(1, 1).written);
  EXPECT_FALSE(p.At(1, 2).written);
  EXPECT_FALSE(p.At(1, 4).written);
  EXPECT_TRUE(p.At(1, 5).written);
  // RowLength is the last written column, 5 here, though the skipped columns 2 to 4 stay
  // unwritten.
  EXPECT_EQ(5, p.RowLength(1));
  EXPECT_EQ(0, p.RowLength(2));
}

TEST(Paint, WrapsAfterTheLastColumnOnlyWhenMoreFollows) {
  const std::string full(80, '=');
  // A full row followed by a line end does not leave an empty row.
  auto p = Paint(full + "\r\nX");
  EXPECT_EQ('=', p.At(1, 80).ch);
  EXPECT_EQ('X', p.At(2, 1).ch);
  // Without a line end, the next glyph starts the next row.
  p = Paint(full + "Y");
  EXPECT_EQ('Y', p.At(2, 1).ch);
  p = Paint(full + "\r\n\r\nZ");
  EXPECT_EQ('Z', p.At(3, 1).ch);
  // The SAUCE width sets where a row wraps.
  p = Paint(WithSauce(std::string(41, 'w'), 40, 0));
  EXPECT_EQ(40, p.width);
  EXPECT_EQ('w', p.At(2, 1).ch);
  EXPECT_FALSE(p.At(1, 41).written);
}

TEST(Paint, Erasing) {
  // Clearing the screen forgets everything before it and homes the cursor.
  auto p = Paint("abc\r\ndef\x1b[2JX");
  EXPECT_EQ('X', p.At(1, 1).ch);
  EXPECT_FALSE(p.At(1, 2).written);
  EXPECT_FALSE(p.At(2, 1).written);
  // Erasing a line on black returns the cells to nothing ...
  p = Paint("abcdef\x1b[3D\x1b[K");
  EXPECT_EQ(3, p.RowLength(1));
  // ... and on a colour paints them, as screens use it to fill a row.
  p = Paint("ab\x1b[44m\x1b[K");
  EXPECT_EQ(80, p.RowLength(1));
  EXPECT_EQ(' ', p.At(1, 80).ch);
  EXPECT_EQ(0x17, p.At(1, 80).attr);
}

TEST(Paint, GlyphsBelowSpaceAndTheEndOfArt) {
  auto p = Paint(std::string("\x10\x11\x0e\x1a\x1b[31mgarbage", 14));
  EXPECT_EQ(16, p.At(1, 1).ch);
  EXPECT_EQ(17, p.At(1, 2).ch);
  EXPECT_EQ(14, p.At(1, 3).ch);
  EXPECT_EQ(3, p.RowLength(1));  // nothing after the Ctrl-Z is art
}

TEST(Paint, UnknownSequencesAreSkippedWithAWarning) {
  auto p = Paint("a\r\n\x1b[?7hb\x1b[5Zc");
  EXPECT_EQ('b', p.At(2, 1).ch);
  EXPECT_EQ('c', p.At(2, 2).ch);
  ASSERT_EQ(1u, p.diagnostics.size());
  EXPECT_EQ(ansi::Severity::Warning, p.diagnostics[0].severity);
  EXPECT_EQ(2, p.diagnostics[0].line);
}

TEST(Fit, ReportsEachProblemWithItsLine) {
  struct Case {
    const char* what;
    std::string art;
    ansi::ConvertOptions options;
    int line;
    const char* message;  // part of the message
  };
  const std::string wide = WithSauce("ok\r\n" + std::string(90, 'x'), 100, 0);
  // With iCE colours, blink with red background asks for background 4 + 8 = 12.
  const std::string ice = WithSauce("ok\r\n\r\n\x1b[5;41mX", 80, 0x01);
  const Case cases[] = {
      {"past column 80", wide, {1, 1, 25}, 2, "column 90, past column 80"},
      {"above the destination", "top\r\nnext", {2, 2, 25}, 1, "row 1, above the destination row 2"},
      {"below the range", "\r\n\r\na\r\nb\r\nc", {1, 1, 4}, 5, "row 5, outside rows 1-4"},
      {"above the range", "\r\nx\r\n\r\ny", {1, 3, 25}, 2, "row 2, outside rows 3-25"},
      {"bright background", ice, {1, 1, 25}, 3, "bright background (iCE colour 12)"},
      {"nothing drawn", "\x1b[0m\r\n", {1, 1, 25}, 0, "writes nothing"},
      {"bad row range", "x", {1, 5, 3}, 0, "row range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto conv = ansi::ConvertAnsi(Bytes(c.art), c.options);
    // A failed conversion returns no bytes, and an error must name the expected line and part of
    // the message.
    EXPECT_TRUE(conv.Failed());
    EXPECT_TRUE(conv.bytes.empty());
    bool found = false;
    for (const auto& d : conv.diagnostics) {
      if (d.severity == ansi::Severity::Error && d.line == c.line &&
          d.message.find(c.message) != std::string::npos)
        found = true;
    }
    std::string all;
    // The formatted diagnostics are printed only when the expected one is missing.
    for (const auto& d : conv.diagnostics) all += ansi::FormatDiagnostic("art", d) + "\n";
    EXPECT_TRUE(found) << all;
  }
}

TEST(Fit, BrightBackgroundUnderAFullBlockDoesNotShowAndIsAccepted) {
  // The full block hides its background, so the bright background from blink plus blue never shows
  // and no error is raised.
  auto conv = ansi::ConvertAnsi(Bytes(WithSauce("\x1b[5;31;44m\xdb", 80, 0x01)), {});
  EXPECT_FALSE(conv.Failed());
}

TEST(Encode, ShortestBytesForSmallArt) {
  struct Case {
    const char* what;
    std::string art;
    int dest;
    std::vector<uint8_t> bytes;
  };
  // As the cases show, 24 ends a row, codes below 16 set the foreground, 16 and up the background,
  // 27 flips blink, and 25 n and 26 n c give n+1 spaces or n+1 copies of c, e.g. AAAA becomes 26,
  // 3, 'A'.
  const Case cases[] = {
      {"foreground before the first cell", "A", 1, {7, 'A', 24}},
      {"even when it is a space", "   X", 1, {7, 25, 2, 'X', 24}},
      {"run of one character", "AAAA", 1, {7, 26, 3, 'A', 24}},
      {"glyphs below 32 travel in one-cell runs", "\x10\x11", 1, {7, 26, 0, 16, 26, 0, 17, 24}},
      {"empty rows are new lines", "\r\n\r\nB", 1, {24, 24, 7, 'B', 24}},
      {"rows above start the count at the destination", "\r\n\r\nC", 2, {24, 7, 'C', 24}},
      {"skipped cells become spaces", "A\x1b[3CB", 1, {7, 'A', 25, 2, 'B', 24}},
      {"a space keeps the foreground it finds", "\x1b[31mA\x1b[32m \x1b[31mB", 1, {4, 'A', ' ', 'B', 24}},
      {"a full block ignores its background", "\x1b[31;44m\xdb\x1b[42m\xdb", 1, {4, 219, 219, 24}},
      {"background codes", "\x1b[31;44mA\x1b[40mB", 1, {4, 17, 'A', 16, 'B', 24}},
      {"blink only where the art blinks", "\x1b[5mA\x1b[25mB", 1, {7, 27, 'A', 27, 'B', 24}},
      {"unwritten cells after the row's end stay out", "ab\x1b[10C\r\nc", 1, {7, 'a', 'b', 24, 'c', 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Destination and first row are both dest, so empty rows above it are skipped, e.g. two empty
    // rows into row 2 need one 24.
    auto conv = Convert(c.art, c.dest, c.dest, 25);
    ASSERT_FALSE(conv.Failed());
    EXPECT_EQ(c.bytes, conv.bytes);
  }
}

TEST(Encode, LongRowsAndRunsRoundTrip) {
  // 80 different colours of one glyph, a row of 80 spaces on blue, and a full row that
  // is followed by a line end.
  std::string art;
  // Eighty shade glyphs fill row 1, the blue spaces wrap to row 2, whose line end leaves no empty
  // row, so the dashes take row 3 and "end" row 4.
  for (int i = 0; i < 80; ++i) art += "\x1b[" + std::to_string(30 + i % 8) + "m" + (i % 2 ? "\xb1" : "\xb2");
  art += "\x1b[44m" + std::string(80, ' ') + "\x1b[0m\r\n" + std::string(80, '-') + "\r\nend";
  auto conv = Convert(art);
  ASSERT_FALSE(conv.Failed());
  ExpectShowsPainting(conv, 1, "long rows");
  EXPECT_EQ('e', conv.painting.At(4, 1).ch);
}

// Random art of the kind editors write: colours, glyphs, runs, cursor moves, line ends.
std::string RandomArt(std::mt19937& rng, bool blink) {
  std::string s;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int tokens = 20 + pick(200);
  for (int t = 0; t < tokens; ++t) {
    switch (pick(10)) {
      case 0: s += "\x1b[" + std::to_string(30 + pick(8)) + ";" + std::to_string(40 + pick(8)) + "m"; break;
      case 1: s += pick(2) ? "\x1b[1m" : "\x1b[0m"; break;
      case 2: s += "\x1b[" + std::to_string(1 + pick(12)) + "C"; break;
      case 3: s += "\x1b[" + std::to_string(1 + pick(25)) + ";" + std::to_string(1 + pick(80)) + "H"; break;
      case 4: s += "\r\n"; break;
      case 5: s += std::string(static_cast<size_t>(1 + pick(30)), pick(2) ? ' ' : static_cast<char>(176 + pick(48))); break;
      case 6: s += static_cast<char>(pick(3) ? 16 + pick(2) : 219); break;
      // Blink codes appear only when asked for, so the other art checks that no blink codes are
      // made.
      case 7: if (blink) s += pick(2) ? "\x1b[5m" : "\x1b[25m"; break;
      default: s += static_cast<char>(33 + pick(94)); break;
    }
  }
  return s;
}

TEST(Encode, RandomArtDecodesAsPainted) {
  // The fixed seed repeats the same 300 pieces of art, a third of which may blink.
  std::mt19937 rng(20240612);
  int converted = 0;
  for (int i = 0; i < 300; ++i) {
    std::string art = RandomArt(rng, i % 3 == 0);
    auto conv = Convert(art);
    if (conv.Failed()) continue;  // wrapped past row 25
    ++converted;
    ExpectShowsPainting(conv, 1, "random art " + std::to_string(i));
    // Stopping at the first fatal failure keeps one bad case from repeating across all 300.
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(converted, 200);
}

// The length of the shortest encoding by the plain search: at every cell, every
// attribute the cell can be written under is reached from every attribute at all.
size_t PlainShortestLength(const ansi::Painting& p, int dest) {
  // Large enough to mean unreachable, small enough that adding a few costs cannot overflow int.
  constexpr int kInf = 1 << 28;
  struct Cell {
    uint8_t ch, attr;
  };
  std::vector<std::vector<Cell>> rows;
  // Rows run from dest to 25, cut at column 80; skipped cells become spaces on attribute 0, and
  // empty bottom rows are dropped.
  for (int r = dest; r <= 25; ++r) {
    std::vector<Cell> row;
    for (int c = 1; c <= std::min(p.RowLength(r), 80); ++c) {
      ansi::PaintedCell cell = p.At(r, c);
      row.push_back(cell.written ? Cell{cell.ch, cell.attr} : Cell{' ', 0});
    }
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // incoming[a] is the cheapest cost of starting a row under attribute a; the start is attribute 0
  // at no cost.
  std::vector<int> incoming(256, kInf);
  incoming[0] = 0;
  bool first = true;
  for (const auto& row : rows) {
    std::vector<std::vector<int>> dist(row.size() + 1, std::vector<int>(256, kInf));
    dist[0] = incoming;
    for (size_t c = 0; c < row.size(); ++c) {
      auto writable = [&](size_t at, int attr) { return ansi::LooksSame(row[at].ch, static_cast<uint8_t>(attr), row[at].ch, row[at].attr); };
      for (int to = 0; to < 256; ++to) {
        if (!writable(c, to)) continue;
        int best = kInf;
        // Moving to `to` costs one byte for a new foreground, always for the first cell, one for a
        // background change and one for a blink change.
        for (int a = 0; a < 256; ++a)
          best = std::min(best, dist[c][a] + ((first || (a & 0x0F) != (to & 0x0F)) ? 1 : 0) +
                                    (((a ^ to) & 0x70) ? 1 : 0) + (((a ^ to) & 0x80) ? 1 : 0));
        // A literal glyph costs one byte but is only allowed from 32 up; lower glyphs need a run.
        if (row[c].ch >= 32) dist[c + 1][to] = std::min(dist[c + 1][to], best + 1);
        // A run of equal glyphs that all accept `to` costs two bytes for spaces and three
        // otherwise, so "AAAA" costs 3 against 4 literals.
        for (size_t e = c; e < row.size() && row[e].ch == row[c].ch && writable(e, to); ++e)
          dist[e + 1][to] = std::min(dist[e + 1][to], best + (row[c].ch == ' ' ? 2 : 3));
      }
      first = false;
    }
    // Each row adds a one-byte line end; e.g. "A" totals 1 foreground + 1 glyph + 1 = 3, matching
    // {7, 'A', 24}.
    for (int a = 0; a < 256; ++a) incoming[a] = dist[row.size()][a] + 1;
  }
  return static_cast<size_t>(*std::min_element(incoming.begin(), incoming.end()));
}

TEST(Encode, AsShortAsThePlainSearch) {
  std::mt19937 rng(20261212);
  for (int i = 0; i < 30; ++i) {
    std::string art = RandomArt(rng, i % 2 == 0);
    auto conv = Convert(art);
    if (conv.Failed()) continue;
    EXPECT_EQ(PlainShortestLength(conv.painting, 1), conv.bytes.size()) << "random art " << i;
  }
}

TEST(Convert, NoiseNeverBreaksIt) {
  std::mt19937 rng(77);
  // Escape-sequence pieces, controls and glyphs, so noise makes near-valid sequences; sizeof minus
  // one leaves out the closing zero, and one character in four is any byte.
  const char alphabet[] = "\x1b[;0123456789mHCABDJKsu\r\n\x1a ABC\xdb\x10";
  for (int i = 0; i < 2000; ++i) {
    std::string art;
    size_t len = rng() % 300;
    for (size_t k = 0; k < len; ++k)
      art += (rng() % 4) ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng() % 256);
    auto conv = Convert(art, 1, 1, 25);
    if (!conv.Failed()) ExpectShowsPainting(conv, 1, "noise " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

class Cli : public ::testing::Test {
 protected:
  std::string dir_ = ::testing::TempDir();
  std::string Path(const std::string& name) { return dir_ + "/ans2crunch_test_" + name; }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int Run(const std::string& args) {
    std::string cmd = std::string(ANS2CRUNCH_BINARY) + " " + args + " >" + Path("out.txt") + " 2>" + Path("err.txt");
    // Returns the exit status, or -1 when the program did not exit normally.
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(Cli, WritesTheScreenSource) {
  Write("ok.ans", "\r\n\x1b[1;33mHi\r\n");
  // The old output is removed first so a stale file cannot pass the checks.
  std::remove(Path("ok.cpp").c_str());
  ASSERT_EQ(0, Run("--name TestScreen --dest-row 2 --rows 2-3 " + Path("ok.ans") + " " + Path("ok.cpp")));
  std::string src = Read("ok.cpp");
  EXPECT_NE(std::string::npos, src.find("#include \"screens.h\""));
  // Row 1 is empty and row 2 is the destination, so the bytes are bright yellow 0x0e, H, i and a
  // line end: four, as the table length states.
  EXPECT_NE(std::string::npos, src.find("0x0e, 0x48, 0x69, 0x18,"));
  EXPECT_NE(std::string::npos, src.find("const CrunchedScreen TestScreen = {kTestScreenBytes, 4};"));
}

TEST_F(Cli, FailsWithTheLineAndWritesNothing) {
  Write("bad.ans", "one\r\ntwo\r\nthree\r\n");
  std::remove(Path("bad.cpp").c_str());
  EXPECT_EQ(1, Run("--name Bad --dest-row 1 --rows 1-2 " + Path("bad.ans") + " " + Path("bad.cpp")));
  EXPECT_NE(std::string::npos, Read("err.txt").find("bad.ans:3: error: writes row 3, outside rows 1-2"));
  std::ifstream out(Path("bad.cpp"));
  EXPECT_FALSE(out.good());
}

TEST_F(Cli, CheckModeOnlyReports) {
  Write("a.ans", "\x1b[31mabc\r\n");
  Write("b.ans", "\r\n\r\nlow\r\n");
  EXPECT_EQ(0, Run("--check " + Path("a.ans")));
  // Red foreground, three letters and a line end make 5 bytes.
  EXPECT_NE(std::string::npos, Read("out.txt").find("a.ans: 5 bytes from row 1"));
  EXPECT_EQ(1, Run("--check --rows 1-2 " + Path("a.ans") + " " + Path("b.ans")));
  EXPECT_NE(std::string::npos, Read("err.txt").find("b.ans:3: error"));
  EXPECT_EQ(2, Run("--bogus"));
}

}  // namespace
