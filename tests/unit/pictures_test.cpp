// The title picture and the rotozoom texture, judged by what a viewer of the programs sees:
// colours are looked up in the default palette, as the programs leave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "pictures.h"
#include "vga_rom.h"

namespace {

struct Colour {
  int r, g, b;
};

Colour PaletteColour(uint8_t index) {
  return {VgaPalette256[3 * index], VgaPalette256[3 * index + 1], VgaPalette256[3 * index + 2]};
}

// Luma on the DAC's 0-63 scale.
double Luma(uint8_t index) {
  Colour c = PaletteColour(index);
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// ---------------------------------------------------------------------------------------------
// TitlePicture: screen pixel (x, y) for x 1..319 is table byte 319*y + x.

uint8_t Title(int x, int y) { return TitlePicture[319 * y + x]; }

bool IsGreyRamp(uint8_t c) { return c >= 16 && c <= 31; }

// Share of the pixels inside the frame (columns 1-318) of rows [top, bottom] that pass `test`.
template <typename Test>
double ShareOfRows(int top, int bottom, Test test) {
  int hits = 0, all = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = 1; x <= 318; ++x, ++all) hits += test(Title(x, y)) ? 1 : 0;
  return double(hits) / all;
}

TEST(TitlePicture, GreyCapitalsFillTheTopAndSpanTheWidth) {
  // Darker and middle greys are letter faces, bevels and outlines; the ground uses none.
  auto letterGrey = [](uint8_t c) { return c >= 16 && c <= 28; };
  EXPECT_GT(ShareOfRows(1, 70, letterGrey), 0.30);
  EXPECT_LT(ShareOfRows(90, 164, letterGrey), 0.005);

  // The letters run across the picture: every sixth of the width holds letter pixels at
  // mid-height of the capitals, and the outer margins are kept free.
  int firstColumn = 320, lastColumn = 0;
  std::vector<int> perSixth(6, 0);
  for (int y = 1; y <= 70; ++y)
    for (int x = 1; x <= 318; ++x)
      if (letterGrey(Title(x, y))) {
        firstColumn = std::min(firstColumn, x);
        lastColumn = std::max(lastColumn, x);
        if (y == 38) ++perSixth[(x - 1) * 6 / 318];
      }
  for (int sixth = 0; sixth < 6; ++sixth) EXPECT_GT(perSixth[sixth], 8) << "sixth " << sixth;
  EXPECT_GE(firstColumn, 6);
  EXPECT_LE(lastColumn, 313);
  EXPECT_LT(lastColumn - firstColumn, 318);
}

TEST(TitlePicture, CapitalsAreShadedWithHighlightsAndShadows) {
  // A bevelled face uses most of the grey ramp: near-white highlights, deep shadows, middles.
  std::set<int> greys;
  for (int y = 1; y <= 70; ++y)
    for (int x = 1; x <= 318; ++x)
      if (IsGreyRamp(Title(x, y))) greys.insert(Title(x, y));
  EXPECT_GE(greys.size(), 12u);
  EXPECT_TRUE(greys.count(16) || greys.count(17)) << "no dark outline or shadow grey";
  EXPECT_TRUE(greys.count(30) || greys.count(31)) << "no highlight";
}

TEST(TitlePicture, RipplesBelowTheNameAreLightAndVaried) {
  double sum = 0;
  int n = 0;
  std::set<int> colours;
  for (int y = 80; y <= 150; ++y)
    for (int x = 1; x <= 318; ++x) {
      uint8_t c = Title(x, y);
      EXPECT_GE(Luma(c), 30.0) << "dark pixel at " << x << "," << y;
      sum += Luma(c);
      ++n;
      colours.insert(c);
    }
  EXPECT_GE(sum / n, 42.0);
  EXPECT_GE(colours.size(), 5u);  // a ramp, not a flat fill
  // Rippled: along a row in the middle the colour changes often.
  int changes = 0;
  for (int x = 2; x <= 318; ++x) changes += Title(x, 110) != Title(x - 1, 110);
  EXPECT_GT(changes, 40);
}

// Both labels the menu draws over the picture: "APPLY AS AN :" from column 113 and, after a
// form, "APPLY AS A :" from column 108; glyph rows 153-160, shadows to 161 and one column on.
struct LabelBox {
  const char* name;
  int left, right;
};

void PrintTo(const LabelBox& box, std::ostream* out) { *out << box.name; }

class TitleLabelArea : public testing::TestWithParam<LabelBox> {};

TEST_P(TitleLabelArea, IsLightAndCalm) {
  const LabelBox box = GetParam();
  std::set<int> colours;
  for (int y = 153; y <= 161; ++y)
    for (int x = box.left; x <= box.right; ++x) {
      uint8_t c = Title(x, y);
      colours.insert(c);
      // Light enough that the black shadows outline the glyphs ...
      EXPECT_GE(Luma(c), 40.0) << x << "," << y;
      // ... and never one of the label's own ramp colours, which would swallow strokes.
      EXPECT_FALSE(c >= 69 && c <= 76) << x << "," << y;
    }
  EXPECT_LE(colours.size(), 3u) << "ripples under the label";
}

INSTANTIATE_TEST_SUITE_P(Labels, TitleLabelArea,
                         testing::Values(LabelBox{"FirstDrawing", 113, 217}, LabelBox{"AfterAForm", 108, 204}),
                         [](const testing::TestParamInfo<LabelBox>& box) { return std::string(box.param.name); });

TEST(TitlePicture, UnshownBytesContinueTheGround) {
  // Byte 0 and the rows after the shown 166 are never on screen, but hold picture, not filler.
  EXPECT_GE(Luma(TitlePicture[0]), 30.0);
  std::set<int> colours;
  for (int i = 52955; i < 55310; ++i) {
    EXPECT_GE(Luma(TitlePicture[i]), 30.0) << "byte " << i;
    colours.insert(TitlePicture[i]);
  }
  EXPECT_GE(colours.size(), 4u);
  // Row 166 follows on from row 164 as neighbouring rows inside the picture do.
  int same = 0;
  for (int x = 1; x <= 318; ++x) same += Luma(Title(x, 166)) - Luma(Title(x, 164)) < 12.0;
  EXPECT_GT(same, 280);
}

// ---------------------------------------------------------------------------------------------
// RotoTexture: texel (column c, row r) is byte 128*r + c; colour 10 is the ground.

uint8_t Texel(int c, int r) { return RotoTexture[128 * (r & 127) + (c & 127)]; }

// Red in the default palette: red clearly above green and blue.
bool IsRed(uint8_t index) {
  Colour c = PaletteColour(index);
  return c.r >= 16 && c.r >= c.g + 10 && c.r >= c.b + 10;
}

int RedTexels(int left, int top) {
  int n = 0;
  for (int r = top; r < top + 64; ++r)
    for (int c = left; c < left + 64; ++c) n += IsRed(Texel(c, r));
  return n;
}

// Groups of touching texels of the repeated plane (edges wrap), each the list of its
// texel indices: the ground's groups (colour 10, touching along an edge) or the drawing's
// (any other colour, touching at an edge or a corner).
std::vector<std::vector<int>> Groups(bool ground) {
  std::vector<std::vector<int>> groups;
  std::vector<bool> seen(16384, false);
  for (int start = 0; start < 16384; ++start) {
    if (seen[start] || (RotoTexture[start] == 10) != ground) continue;
    std::vector<int> group{start};
    seen[start] = true;
    for (size_t next = 0; next < group.size(); ++next) {
      int c = group[next] % 128, r = group[next] / 128;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (ground && dx != 0 && dy != 0) continue;
          int i = 128 * ((r + dy) & 127) + ((c + dx) & 127);
          if (!seen[i] && (RotoTexture[i] == 10) == ground) {
            seen[i] = true;
            group.push_back(i);
          }
        }
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

// Texels across that a group covers on the wrapped axis (column or row): the tile less
// the longest run of lines it leaves free.
int Extent(const std::vector<int>& group, bool columns) {
  std::vector<bool> used(128, false);
  for (int i : group) used[columns ? i % 128 : i / 128] = true;
  int longestFree = 0;
  for (int start = 0; start < 128; ++start) {
    int run = 0;
    while (run < 128 && !used[(start + run) % 128]) ++run;
    longestFree = std::max(longestFree, run);
  }
  return 128 - longestFree;
}

TEST(RotoTexture, TwoLogosStandApartOnOpenGround) {
  // The ground is one piece across the tile's edges, so the plane shows one continuous
  // dark ground; only the insides of letters are shut off from it.
  std::vector<std::vector<int>> ground = Groups(true);
  std::sort(ground.begin(), ground.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  ASSERT_FALSE(ground.empty());
  for (size_t k = 1; k < ground.size(); ++k) EXPECT_LE(ground[k].size(), 16u) << "a pocket of ground at texel " << ground[k][0];
  // The drawing: two logos, each within half the tile each way, so that ground lies
  // between neighbours on the diagonal grid; everything else small ornaments.
  auto brightRed = [](uint8_t c) { return IsRed(c) && PaletteColour(c).r >= 42; };
  int logos = 0;
  for (const std::vector<int>& group : Groups(false)) {
    int lettering = static_cast<int>(std::count_if(group.begin(), group.end(), [&](int i) { return brightRed(RotoTexture[i]); }));
    if (lettering >= 100) {
      ++logos;
      EXPECT_LE(Extent(group, true), 64) << "the logo at texel " << group[0];
      EXPECT_LE(Extent(group, false), 32) << "the logo at texel " << group[0];
    } else {
      EXPECT_LE(group.size(), 120u) << "a large shape at texel " << group[0];
    }
  }
  EXPECT_EQ(2, logos);
}

TEST(RotoTexture, EveryOtherTexelShowsAgainstTheDarkenedGround) {
  // boardad turns colour 10 into (1,1,1); any other texel must stand out from that.
  for (int i = 0; i < 16384; ++i) {
    if (RotoTexture[i] == 10) continue;
    Colour c = PaletteColour(RotoTexture[i]);
    EXPECT_GE(std::max({c.r, c.g, c.b}), 16) << "texel " << i << " colour " << int(RotoTexture[i]);
  }
}

TEST(RotoTexture, RedLogoSitsInUpperLeftAndLowerRight) {
  int upperLeft = RedTexels(0, 0), lowerRight = RedTexels(64, 64);
  int upperRight = RedTexels(64, 0), lowerLeft = RedTexels(0, 64);
  EXPECT_GT(upperLeft, 500);
  EXPECT_GT(lowerRight, 500);
  // Diagonal grid: the other two quadrants hold only ornaments.
  EXPECT_LT(upperRight * 4, upperLeft);
  EXPECT_LT(lowerLeft * 4, lowerRight);
}

TEST(RotoTexture, LowerRightLogoIsTheUpperLeftOneShiftedByHalfTheTile) {
  // So the repeated plane shows the logo on a diagonal lattice, evenly spaced.
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 128; ++c) ASSERT_EQ(Texel(c, r), Texel(c + 64, r + 64)) << c << "," << r;
}

TEST(RotoTexture, LogoReadsAsSevenLetters) {
  // The lettering is the tallest band of rows that are densely red in bright shades; across
  // that band the columns that hold bright red fall into seven separate runs, K E L M I R R.
  auto brightRed = [](uint8_t c) { return IsRed(c) && PaletteColour(c).r >= 42; };
  int bestTop = -1, bestHeight = 0;
  for (int r = 0; r < 64;) {
    int count = 0;
    for (int c = 0; c < 64; ++c) count += brightRed(Texel(c, r));
    if (count < 20) {
      ++r;
      continue;
    }
    int top = r;
    while (r < 64) {
      int n = 0;
      for (int c = 0; c < 64; ++c) n += brightRed(Texel(c, r));
      if (n < 20) break;
      ++r;
    }
    if (r - top > bestHeight) {
      bestHeight = r - top;
      bestTop = top;
    }
  }
  ASSERT_GE(bestTop, 0);
  EXPECT_GE(bestHeight, 8);  // letters tall enough to read when the plane zooms out
  EXPECT_LE(bestHeight, 20);
  int runs = 0;
  bool inRun = false;
  for (int c = 0; c < 68; ++c) {
    bool any = false;
    for (int r = bestTop; r < bestTop + bestHeight; ++r) any = any || brightRed(Texel(c, r));
    if (any && !inRun) ++runs;
    inRun = any;
  }
  EXPECT_EQ(runs, 7);
}

}  // namespace
