// The nine stored text screens, decoded as the programs draw them and checked cell by cell
// against the layouts the forms, the viewer, the credits and boardad rely on.
#include "screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "crunch_reference.h"

namespace {

using crunch_reference::Decoded;

// destRow is the row the decoder starts on, and firstRow to lastRow are the only rows the decoded
// screen may write; every row outside that range must stay unwritten.
struct ScreenCase {
  const char* name;
  const CrunchedScreen* screen;
  int destRow;
  int firstRow, lastRow;  // the rows it may write
};

// CommonFormScreen starts on row 2 but writes only rows 16-24, because its opening bytes are new
// lines alone.
const ScreenCase kScreens[] = {
    {"ArtistHeaderScreen", &ArtistHeaderScreen, 1, 1, 14},
    {"CoderHeaderScreen", &CoderHeaderScreen, 1, 1, 14},
    {"MusicianHeaderScreen", &MusicianHeaderScreen, 1, 1, 14},
    {"CommonFormScreen", &CommonFormScreen, 2, 16, 24},
    {"ArtistFormScreen", &ArtistFormScreen, 2, 2, 24},
    {"CoderFormScreen", &CoderFormScreen, 2, 2, 24},
    {"MusicianFormScreen", &MusicianFormScreen, 2, 2, 24},
    {"CreditsScreen", &CreditsScreen, 1, 2, 22},
    {"AdEndScreen", &AdEndScreen, 2, 2, 23},
};

Decoded DecodeScreen(const CrunchedScreen& s, int destRow) {
  return crunch_reference::Decode(s.data, s.length, destRow);
}

// Columns are 1-based, 1 to 80, as the decoder's At takes them.
bool RowWritten(const Decoded& d, int row) {
  for (int c = 1; c <= 80; ++c)
    if (d.At(row, c).written) return true;
  return false;
}

// The written characters of a row, unwritten cells as spaces.
std::string RowText(const Decoded& d, int row) {
  std::string s;
  // The string is always 80 characters long, so column c is at index c - 1.
  for (int c = 1; c <= 80; ++c) s += d.At(row, c).written ? static_cast<char>(d.At(row, c).ch) : ' ';
  return s;
}

bool IsBlock(uint8_t ch) { return (ch >= 176 && ch <= 178) || (ch >= 219 && ch <= 223); }

int BlockCells(const Decoded& d, int row) {
  int n = 0;
  for (int c = 1; c <= 80; ++c) n += d.At(row, c).written && IsBlock(d.At(row, c).ch);
  return n;
}

TEST(Screens, EachDecodesExactlyWithinItsRows) {
  for (const auto& sc : kScreens) {
    SCOPED_TRACE(sc.name);
    ASSERT_GT(sc.screen->length, 0);
    Decoded d = DecodeScreen(*sc.screen, sc.destRow);
    // The decoder must use up exactly the stored length, with no byte left over and no early stop.
    EXPECT_EQ(sc.screen->length, d.consumed);
    EXPECT_TRUE(d.endsOnNewLine);
    // The final byte is 24, the same new-line code whose run opens the common page.
    EXPECT_EQ(24, sc.screen->data[sc.screen->length - 1]);
    EXPECT_FALSE(d.cellBeforeForeground);
    EXPECT_FALSE(d.usedBlinkOrReserved);
    EXPECT_LE(d.longestLine, 80);
    EXPECT_FALSE(d.LeftPage());
    for (int r = 1; r <= 25; ++r) {
      if (r < sc.firstRow || r > sc.lastRow) {
        EXPECT_FALSE(RowWritten(d, r)) << "row " << r;
      }
    }
    // No screen may touch row 25, whatever its range says.
    EXPECT_FALSE(RowWritten(d, 25));
  }
}

// ---- the form pages --------------------------------------------------------------------

struct Item {
  // One run of text in a single attribute, starting at a 1-based row and column and going
  // rightwards.
  int row, col;
  std::string text;
  uint8_t attr;
};

constexpr uint8_t kGrey = 0x07, kDarkGrey = 0x08;

// Puts "[" at bracketCol, the dots right after it, and "]" after the last dot; for example
// bracketCol 17 with 26 dots gives "[" at 17, dots 18-43 and "]" at 44.
void Bracketed(std::vector<Item>* items, int row, int bracketCol, int dots) {
  items->push_back({row, bracketCol, "[", kGrey});
  items->push_back({row, bracketCol + 1, std::string(static_cast<size_t>(dots), '.'), kDarkGrey});
  items->push_back({row, bracketCol + 1 + dots, "]", kGrey});
}

// The hint is 38 characters long and fills columns 41-78 between the brackets at 40 and 79, which
// puts the page count's last digit in column 78.
void Footer(std::vector<Item>* items, const std::string& page) {
  items->push_back({24, 40, "[", kDarkGrey});
  items->push_back({24, 41, "pgup/dn to next infoform - " + page, kGrey});
  items->push_back({24, 79, "]", kDarkGrey});
}

std::vector<Item> CommonFormItems() {
  struct Field {
    const char* label;
    int labelCol, row, firstDot, dots;
  };
  const Field fields[] = {
      {"Handle", 8, 16, 18, 26},       {"Abbreviation", 2, 17, 18, 2},
      {"Real Name", 5, 18, 18, 26},    {"Voice Phone", 3, 19, 18, 20},
      {"Data Phone", 4, 20, 18, 20},   {"Email address", 1, 21, 18, 26},
      {"City, State", 3, 22, 18, 26},  {"Comments", 6, 23, 18, 61},
      {"Age", 46, 16, 62, 3},          {"Years BBSing", 46, 17, 62, 3},
      {"Board Name", 46, 19, 62, 17},  {"Board Number", 46, 20, 62, 17},
  };
  std::vector<Item> items;
  for (const auto& f : fields) {
    // Left-hand fields all begin their dots at column 18 with the colon at 15, and right-hand ones
    // begin at 62 with the colon at 59.
    bool left = f.firstDot == 18;
    items.push_back({f.row, f.labelCol, f.label, kGrey});
    items.push_back({f.row, left ? 15 : 59, ":", kGrey});
    Bracketed(&items, f.row, f.firstDot - 1, f.dots);
  }
  items.push_back({18, 46, "Are you a Sysop?", kGrey});
  // The sysop box is one grey item, so its answer cell sits at column 64, inside the brackets at
  // 63 and 65.
  items.push_back({18, 63, "[ ]", kGrey});
  items.push_back({21, 46, "Previous groups you were in :", kGrey});
  Bracketed(&items, 22, 46, 32);
  Footer(&items, "page 1 of 3");
  return items;
}

struct KindPage {
  const char* name;
  const CrunchedScreen* screen;
  std::string title;
  std::vector<std::string> shortLabels;  // rows 6-10
  std::vector<std::string> longLabels;   // rows 12, 15, 18
};

// Both rules come to 80 cells, 1 + 72 + 7 and 1 + 71 + 8, so they reach the last column, as
// KindPagesLayout checks.
const std::string kLine2 = "-" + std::string(72, '\xc4') + "-\xc4 -  -";
const std::string kLine4 = "-" + std::string(71, '\xc4') + "-- - - -";

std::vector<KindPage> KindPages() {
  return {
      {"artist", &ArtistFormScreen, "Morva VGA/ANSI artist application",
       {"Years drawing ANSI/VGA", "Number of pieces produced (approx.)",
        "How much time does it take you to complete a picture", "Favorite drawing program",
        "Best drawing mode (80x25, 80x50, 320x200, SVGA, Etc)"},
       {"What are you best at (Logos, Pics, Original Art, Comics) :", "Favorite ANSI/VGA Artists :",
        "Favorite art groups :"}},
      {"musician", &MusicianFormScreen, "Morva Musician Application",
       {"Years tracking music", "Number of songs produced (approx.)",
        "How much time does it take you to complete a song?", "Trackers you use (e.g. ST3, FT2, IT, Etc)",
        "What is the longest (mins) song you've made?"},
       {"What style of music are you best at/what do you prefer?  :", "Favorite Musicians :",
        "Favorite Music groups :"}},
      {"coder", &CoderFormScreen, "Morva Coder Application",
       {"Years coding", "Number of released programs produced",
        "How much time does it take you to complete a project",
        "Languages you code in (e.g. ASM, Pascal, C, Etc)", "What do you wish to code for morva?"},
       {"What sought of programs do you produce (BBSTRo's, BBS Utils, Apps, Etc)", "Favorite Coders :",
        "Favorite Demo groups/Art groups :"}},
  };
}

std::vector<Item> KindPageItems(const KindPage& k) {
  std::vector<Item> items;
  items.push_back({2, 1, kLine2, kDarkGrey});
  items.push_back({3, 1, k.title, kGrey});
  // The colon comes one column after the title's last character, leaving one blank between them.
  items.push_back({3, static_cast<int>(k.title.size()) + 2, ":", kDarkGrey});
  items.push_back({4, 1, kLine4, kDarkGrey});
  const int shortDots[] = {4, 4, 22, 22, 22};
  for (int i = 0; i < 5; ++i) {
    const std::string& label = k.shortLabels[static_cast<size_t>(i)];
    // Short labels are right-aligned to end in column 52; "Years coding" has 12 characters, so it
    // starts at 41, with the colon at 54 and the bracket at 56.
    items.push_back({6 + i, 53 - static_cast<int>(label.size()), label, kGrey});
    items.push_back({6 + i, 54, ":", kGrey});
    Bracketed(&items, 6 + i, 56, shortDots[i]);
  }
  const int longRows[] = {12, 15, 18};
  for (int i = 0; i < 3; ++i) items.push_back({longRows[i], 1, k.longLabels[static_cast<size_t>(i)], kGrey});
  items.push_back({21, 1, "Additional Comments :", kGrey});
  // The long answers are bracketed from column 1, so 77 dots put "]" in column 79 and 76 dots put
  // it in 78.
  const std::pair<int, int> longDots[] = {{13, 76}, {16, 77}, {19, 77}, {22, 77}, {23, 77}};
  for (auto [row, dots] : longDots) Bracketed(&items, row, 1, dots);
  Footer(&items, "page 2 of 2");
  return items;
}

// Every item stands where the layout says, in its colour; every other written cell of the
// page is a blank on black (the filler between items).
void ExpectLayout(const Decoded& d, const std::vector<Item>& items) {
  // Maps each (row, column) to its expected character and attribute, so a failed insert means two
  // items claim the same cell.
  std::map<std::pair<int, int>, std::pair<uint8_t, uint8_t>> expected;
  for (const auto& it : items) {
    for (size_t i = 0; i < it.text.size(); ++i) {
      int col = it.col + static_cast<int>(i);
      ASSERT_LE(col, 80) << it.text;
      ASSERT_TRUE(expected.insert({{it.row, col}, {static_cast<uint8_t>(it.text[i]), it.attr}}).second)
          << "items overlap at row " << it.row << " col " << col;
    }
  }
  for (const auto& [pos, want] : expected) {
    const auto& got = d.At(pos.first, pos.second);
    ASSERT_TRUE(got.written) << "row " << pos.first << " col " << pos.second;
    EXPECT_EQ(want.first, got.ch) << "row " << pos.first << " col " << pos.second;
    // For a blank only the background bits (0x70) must be black, because a blank's foreground
    // colour never shows.
    if (want.first == ' ')
      EXPECT_EQ(0, got.attr & 0x70) << "row " << pos.first << " col " << pos.second;
    else
      EXPECT_EQ(want.second, got.attr) << "row " << pos.first << " col " << pos.second << " '"
                                       << static_cast<char>(want.first) << "'";
  }
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const auto& got = d.At(r, c);
      // Unwritten cells are ignored, and cells no item claims may only hold blanks on black.
      if (!got.written || expected.count({r, c})) continue;
      EXPECT_EQ(' ', got.ch) << "stray glyph at row " << r << " col " << c;
      EXPECT_EQ(0, got.attr & 0x70) << "row " << r << " col " << c;
    }
  }
}

TEST(FormScreens, CommonPageLayout) {
  Decoded d = DecodeScreen(CommonFormScreen, 2);
  ExpectLayout(d, CommonFormItems());
  for (int r = 1; r <= 15; ++r) EXPECT_FALSE(RowWritten(d, r)) << r;
  // It reaches row 16 by new lines alone.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(24, CommonFormScreen.data[i]) << i;
  // Starting on row 2, fourteen new lines bring the decoder to row 16, and the fifteenth byte is
  // where drawing starts.
  EXPECT_NE(24, CommonFormScreen.data[14]);
  // The form writes its "2" over the "3" of the hint.
  EXPECT_EQ('3', d.At(24, 78).ch);
}

TEST(FormScreens, KindPagesLayout) {
  for (const auto& k : KindPages()) {
    SCOPED_TRACE(k.name);
    Decoded d = DecodeScreen(*k.screen, 2);
    ExpectLayout(d, KindPageItems(k));
    EXPECT_FALSE(RowWritten(d, 1));
    EXPECT_FALSE(RowWritten(d, 25));
    // The last non-blank character of each rule must be in column 80.
    EXPECT_EQ(80u, std::string(RowText(d, 2)).find_last_not_of(' ') + 1);
    EXPECT_EQ(80u, std::string(RowText(d, 4)).find_last_not_of(' ') + 1);
  }
}

// Where the viewer writes each answer: the first cell inside its bracket on the pages.
TEST(FormScreens, AnswersStartInsideTheirBrackets) {
  // Column comes before row here, unlike Item.
  struct Answer {
    int col, row;
  };
  const Answer page1[] = {{18, 16}, {18, 17}, {18, 18}, {18, 19}, {18, 20}, {18, 21}, {18, 22},
                          {18, 23}, {62, 16}, {62, 17}, {64, 18}, {62, 19}, {62, 20}, {47, 22}};
  const Answer page2[] = {{57, 6}, {57, 7}, {57, 8}, {57, 9}, {57, 10},
                          {2, 13}, {2, 16}, {2, 19}, {2, 22}, {2, 23}};
  Decoded common = DecodeScreen(CommonFormScreen, 2);
  // Each answer column holds the first dot, so the cell just left of it must be the opening
  // bracket.
  for (const auto& a : page1) EXPECT_EQ('[', common.At(a.row, a.col - 1).ch) << a.row << "," << a.col;
  for (const auto& k : KindPages()) {
    Decoded d = DecodeScreen(*k.screen, 2);
    for (const auto& a : page2) EXPECT_EQ('[', d.At(a.row, a.col - 1).ch) << k.name << " " << a.row;
  }
}

// ---- the art -----------------------------------------------------------------------------

bool Contains(const Decoded& d, int firstRow, int lastRow, const std::string& text) {
  // Text has to lie within a single row to be found, because rows are searched one at a time.
  for (int r = firstRow; r <= lastRow; ++r)
    if (RowText(d, r).find(text) != std::string::npos) return true;
  return false;
}

// Returns the foreground nibble used most often by block characters; on a tie, max_element keeps
// the first largest in the map's order, which is the lowest colour.
int MainColour(const Decoded& d) {
  std::map<int, int> count;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (d.At(r, c).written && IsBlock(d.At(r, c).ch)) ++count[d.At(r, c).attr & 0x0F];
  return std::max_element(count.begin(), count.end(),
                          [](auto& a, auto& b) { return a.second < b.second; })->first;
}

TEST(HeaderScreens, BlockLogoAndTitleInRowsOneToFourteen) {
  struct Header {
    const CrunchedScreen* screen;
    const char* kindLine;
  };
  const Header headers[] = {{&ArtistHeaderScreen, "artist application"},
                            {&CoderHeaderScreen, "coder application"},
                            {&MusicianHeaderScreen, "musician application"}};
  std::set<int> mainColours;
  for (const auto& h : headers) {
    SCOPED_TRACE(h.kindLine);
    Decoded d = DecodeScreen(*h.screen, 1);
    EXPECT_TRUE(Contains(d, 1, 14, "Morva App v1.OO"));
    EXPECT_TRUE(Contains(d, 1, 14, h.kindLine));
    int blocks = 0;
    for (int r = 1; r <= 14; ++r) blocks += BlockCells(d, r);
    EXPECT_GT(blocks, 250);
    EXPECT_FALSE(RowWritten(d, 15));
    mainColours.insert(MainColour(d));
  }
  // Each header needs a different most-used block colour from the other two.
  EXPECT_EQ(3u, mainColours.size()) << "each kind has its own colours";
}

TEST(CreditsScreen, LogoTitleAndCreditLines) {
  Decoded d = DecodeScreen(CreditsScreen, 1);
  for (int r = 2; r <= 16; ++r) EXPECT_GT(BlockCells(d, r), 10) << "logo row " << r;
  const std::string title = "\xed Morva App v1.OO \xed";
  std::string row18 = RowText(d, 18);
  size_t at = row18.find(title);
  ASSERT_NE(std::string::npos, at);
  // The left margin is at and the right margin is what follows the title; a 19-character title at
  // index 30 leaves 31 on the right, a difference of 1, which passes.
  size_t right = 80 - (at + title.size());
  EXPECT_LE(std::max(at, right) - std::min(at, right), 1u) << "centred";
  // Row 18 holds the title and nothing else, because the span of non-blanks is exactly its length.
  EXPECT_EQ(title.size(), row18.find_last_not_of(' ') + 1 - row18.find_first_not_of(' '));
  const char* headings[] = {"Code, Design :", "Ansi Artwork :", "VGA Artwork  :"};
  for (int i = 0; i < 3; ++i) {
    std::string row = RowText(d, 20 + i);
    size_t h = row.find(headings[i]);
    ASSERT_NE(std::string::npos, h) << headings[i];
    // Every heading is 14 characters long, so some non-blank character has to come after it.
    EXPECT_NE(std::string::npos, row.find_first_not_of(' ', h + 14)) << "a handle follows " << headings[i];
  }
  EXPECT_FALSE(RowWritten(d, 1));
  EXPECT_FALSE(RowWritten(d, 17));
  EXPECT_FALSE(RowWritten(d, 23));
}

std::vector<std::string> AdLines() {
  // If the file is missing, the vector comes back empty and the size check below fails.
  std::ifstream in(std::string(MORVA_ART_DIR) + "/ad_lines.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AdEndScreen, LogoInformationAndCredits) {
  Decoded d = DecodeScreen(AdEndScreen, 2);
  EXPECT_FALSE(RowWritten(d, 1));
  for (int r = 2; r <= 20; ++r) EXPECT_TRUE(RowWritten(d, r)) << r;
  EXPECT_FALSE(RowWritten(d, 21));
  EXPECT_TRUE(RowWritten(d, 22));
  EXPECT_TRUE(RowWritten(d, 23));
  for (int r = 2; r <= 7; ++r) EXPECT_GT(BlockCells(d, r), 20) << "logo row " << r;

  // The screen repeats the advertisement's lines that boardad shows.
  auto lines = AdLines();
  ASSERT_EQ(5u, lines.size());
  const size_t lengths[] = {13, 23, 33, 30, 28};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lengths[i], lines[i].size()) << lines[i];
    EXPECT_TRUE(std::none_of(lines[i].begin(), lines[i].end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); }));
  }
  EXPECT_EQ('+', lines[0][0]);
  // The first line may hold only '+', digits and hyphens, and must begin with '+'.
  EXPECT_EQ(std::string::npos, lines[0].find_first_not_of("+0123456789-"));
  for (size_t i : {0u, 2u, 3u, 4u}) EXPECT_TRUE(Contains(d, 2, 20, lines[i])) << lines[i];
  // The sysop line names the sysop; the end screen gives the handle in mixed case.
  std::string handle = lines[1].substr(6, lines[1].find(" OF ") - 6);
  std::string upper;
  for (int r = 2; r <= 20; ++r)
    for (char c : RowText(d, r)) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(std::string::npos, upper.find(handle)) << handle;
  EXPECT_NE(std::string::npos, upper.find(lines[1].substr(6))) << lines[1];
}

}  // namespace
