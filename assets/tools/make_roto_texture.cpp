// Build-time generator of boardad's rotozoom texture: the board's name KELMIRR as a red
// pixel-font logo with stars and a swash, twice (upper left, and the same shifted by half the
// tile both ways to the lower right), so that the repeated plane shows it on a diagonal grid.
//
//   make_roto_texture OUTPUT.cpp [--preview TILE.png] [--preview-roto FRAMES.png]
//
// 128 rows of 128 palette indices. Colour 10 is the background and must fill exactly
// kBackgroundTexels texels: the generator tops the drawing up with faint dust until it does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "picture_support.h"

namespace {

constexpr int kSize = 128;
constexpr int kHalf = kSize / 2;
constexpr uint8_t kBackground = 10;
constexpr int kBackgroundTexels = 14460;

using Tile = std::vector<uint8_t>;

uint8_t& At(Tile& t, int x, int y) { return t[size_t(y & (kSize - 1)) * kSize + (x & (kSize - 1))]; }
uint8_t Get(const Tile& t, int x, int y) { return t[size_t(y & (kSize - 1)) * kSize + (x & (kSize - 1))]; }

// ---------------------------------------------------------------------------------------------
// The lettering: 13 rows high; straight strokes two texels thick, slanted ones three texels
// wide, so that both look equally heavy.

struct Letter {
  std::vector<const char*> rows;  // '#' is ink
};

const Letter kK = {{"##....##", "##...###", "##..###.", "##.###..", "#####...", "####....", "###.....",
                    "####....", "#####...", "##.###..", "##..###.", "##...###", "##....##"}};
const Letter kE = {{"#######", "#######", "##.....", "##.....", "##.....", "######.", "######.", "##.....",
                    "##.....", "##.....", "##.....", "#######", "#######"}};
const Letter kL = {{"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
                    "##.....", "##.....", "##.....", "#######", "#######"}};
const Letter kM = {{"##......##", "###....###", "####..####", "##.####.##", "##..##..##", "##......##",
                    "##......##", "##......##", "##......##", "##......##", "##......##", "##......##",
                    "##......##"}};
const Letter kI = {{"######", "######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..",
                    "..##..", "..##..", "######", "######"}};
const Letter kR = {{"#######.", "########", "##....##", "##....##", "##....##", "########", "#######.",
                    "##.###..", "##..###.", "##...###", "##....##", "##....##", "##....##"}};

constexpr int kLetterRows = 13;

// Body colours by glyph row, top to bottom: a pale top, bright reds, a deep band low down and a
// bright rim at the foot, like a polished red metal.
const uint8_t kBodyRamp[kLetterRows] = {88, 64, 12, 12, 12, 40, 40, 40, 4, 4, 40, 12, 64};
// One step lighter and darker than each body colour, for the lit top and the shaded bottom edges.
uint8_t Lighter(uint8_t c) {
  switch (c) {
    case 4: return 40;
    case 40: return 12;
    case 12: return 64;
    case 64: return 88;
    default: return 15;
  }
}
uint8_t Darker(uint8_t c) {
  switch (c) {
    case 88: return 64;
    case 64: return 12;
    case 12: return 40;
    case 40: return 4;
    default: return 112;
  }
}

constexpr uint8_t kOutline = 184;  // deep red, just above the near-black ground

// Draws KELMIRR with its left column at x and its top row at y, then outlines it.
// Returns the logo's width in texels (ink only).
int DrawWord(Tile& t, int x, int y) {
  const Letter* word[] = {&kK, &kE, &kL, &kM, &kI, &kR, &kR};
  Tile ink(t.size(), 0);
  int left = x;
  for (const Letter* l : word) {
    int w = static_cast<int>(std::strlen(l->rows[0]));
    for (int r = 0; r < kLetterRows; ++r)
      for (int c = 0; c < w; ++c)
        if (l->rows[r][c] == '#') At(ink, left + c, y + r) = 1;
    left += w + 1;
  }
  // Shade: the top edge of a stroke catches the light, its bottom edge lies in shade.
  for (int r = 0; r < kLetterRows; ++r) {
    for (int c = x; c < left; ++c) {
      if (!Get(ink, c, y + r)) continue;
      uint8_t colour = kBodyRamp[r];
      bool lit = !Get(ink, c, y + r - 1);
      bool shaded = !Get(ink, c, y + r + 1);
      if (lit && !shaded) colour = Lighter(colour);
      if (shaded && !lit) colour = Darker(colour);
      At(t, c, y + r) = colour;
    }
  }
  // Outline: every empty texel next to ink, diagonals included.
  for (int r = -1; r <= kLetterRows; ++r) {
    for (int c = x - 1; c <= left; ++c) {
      if (Get(ink, c, y + r)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near = near || Get(ink, c + dx, y + r + dy);
      if (near) At(t, c, y + r) = kOutline;
    }
  }
  return left - 1 - x;
}

// ---------------------------------------------------------------------------------------------
// Ornaments.

// A four-pointed star: white heart, rays in pale and bright red.
void DrawStar(Tile& t, int x, int y, int reach) {
  const uint8_t rays[] = {88, 12, 4, 112};
  for (int k = 1; k <= reach; ++k) {
    uint8_t c = rays[std::min(k - 1, 3)];
    At(t, x + k, y) = c;
    At(t, x - k, y) = c;
    At(t, x, y + k) = c;
    At(t, x, y - k) = c;
  }
  At(t, x, y) = 15;
}

// A bigger sparkle for the open ground between the logos: long rays and short diagonal ones.
void DrawSparkle(Tile& t, int x, int y) {
  DrawStar(t, x, y, 5);
  const uint8_t diagonal[] = {64, 4};
  for (int k = 1; k <= 2; ++k) {
    At(t, x + k, y + k) = diagonal[k - 1];
    At(t, x - k, y + k) = diagonal[k - 1];
    At(t, x + k, y - k) = diagonal[k - 1];
    At(t, x - k, y - k) = diagonal[k - 1];
  }
}

// A small diamond dot.
void DrawDot(Tile& t, int x, int y, uint8_t rim, uint8_t heart) {
  At(t, x, y) = heart;
  At(t, x + 1, y) = rim;
  At(t, x - 1, y) = rim;
  At(t, x, y + 1) = rim;
  At(t, x, y - 1) = rim;
}

// A swash under the word: a bar that thickens towards a diamond in the middle.
void DrawSwash(Tile& t, int x0, int x1, int y) {
  int mid = (x0 + x1) / 2;
  for (int x = x0; x <= x1; ++x) {
    int d = std::abs(x - mid);
    int span = mid - x0;
    uint8_t c = d < span / 4 ? 12 : d < span / 2 ? 40 : d < 3 * span / 4 ? 4 : 112;
    At(t, x, y) = c;
    if (d < span / 2) At(t, x, y + 1) = Darker(c);
  }
  // The diamond.
  for (int k = 0; k <= 3; ++k) {
    for (int dx = -(3 - k); dx <= 3 - k; ++dx) {
      At(t, mid + dx, y - k) = k == 3 ? 15 : k == 2 ? 88 : 64;
      At(t, mid + dx, y + 1 + k) = k == 3 ? 40 : k == 2 ? 12 : 12;
    }
  }
}

// Everything of one logo, with its top-left corner at (x, y).
void DrawLogo(Tile& t, int x, int y) {
  int width = DrawWord(t, x, y + 8);
  DrawSwash(t, x + 2, x + width - 3, y + 25);
  DrawStar(t, x + 3, y + 2, 3);
  DrawStar(t, x + width - 6, y + 3, 2);
  DrawDot(t, x + width / 2 - 12, y + 3, 4, 64);
  DrawDot(t, x + width / 2 + 9, y + 1, 112, 12);
  // Half-way to the next logo along the row.
  DrawSparkle(t, x + 95, y + 16);
  DrawDot(t, x + 84, y + 7, 112, 40);
  DrawDot(t, x + 104, y + 29, 112, 4);
}

// ---------------------------------------------------------------------------------------------

int CountBackground(const Tile& t) { return static_cast<int>(std::count(t.begin(), t.end(), kBackground)); }

// Adds single faint texels, each with its twin half a tile away on both axes, far from
// everything drawn, until the background count is right.
bool TopUpWithDust(Tile& t) {
  pictures::FixedRandom random(0x4b454c4du);
  const uint8_t shades[] = {208, 184, 232, 112};
  int attempts = 0;
  while (CountBackground(t) > kBackgroundTexels) {
    if (++attempts > 100000) return false;
    int x = random.Below(kSize), y = random.Below(kHalf);
    bool clear = true;
    for (int dy = -3; dy <= 3 && clear; ++dy)
      for (int dx = -3; dx <= 3 && clear; ++dx) clear = Get(t, x + dx, y + dy) == kBackground;
    if (!clear) continue;
    uint8_t c = shades[random.Below(4)];
    At(t, x, y) = c;
    At(t, x + kHalf, y + kHalf) = c;
  }
  return CountBackground(t) == kBackgroundTexels;
}

Tile MakeTexture() {
  Tile t(size_t(kSize) * kSize, kBackground);
  const int left = 1, top = 14;
  DrawLogo(t, left, top);
  DrawLogo(t, left + kHalf, top + kHalf);
  return t;
}

// ---------------------------------------------------------------------------------------------
// Previews: the tile as the program colours it, and the plane as the rotozoomer shows it.

std::vector<pictures::Rgb> ProgramPalette() {
  std::vector<pictures::Rgb> palette = pictures::DefaultPalette();
  palette[kBackground] = {1, 1, 1};  // boardad darkens its background colour
  return palette;
}

// The program's renderer, on a 320x183 frame.
std::vector<uint8_t> Rotozoom(const Tile& t, uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
  auto table = [](int i, bool cosine) {
    double a = i * 3.14159265 / 128;
    return static_cast<int32_t>(std::lround(256 * (cosine ? std::cos(a) : std::sin(a))));
  };
  auto step = [&](int a, bool cosine, int divisor) {
    return static_cast<uint16_t>(static_cast<int32_t>(zoom) * table(a & 255, cosine) / divisor);
  };
  uint16_t du = step(angle, true, 128), dv = step(angle, false, 256);
  uint16_t duRow = step(angle + 64, true, 128), dvRow = step(angle + 64, false, 256);
  uint16_t uRow = static_cast<uint16_t>(centreU - 160 * du - 100 * duRow);
  uint16_t vRow = static_cast<uint16_t>(centreV - 160 * dv - 100 * dvRow);
  std::vector<uint8_t> frame(320 * 183);
  for (int y = 0; y < 183; ++y) {
    uint16_t u = uRow, v = vRow;
    for (int x = 0; x < 320; ++x) {
      u = static_cast<uint16_t>(u + du);
      v = static_cast<uint16_t>(v + dv);
      frame[size_t(y) * 320 + x] = t[size_t(128 * ((v >> 8) & 127) + (u >> 9))];
    }
    uRow = static_cast<uint16_t>(uRow + duRow);
    vRow = static_cast<uint16_t>(vRow + dvRow);
  }
  return frame;
}

bool WriteTilePreview(const Tile& t, const std::string& path) {
  // Two by two tiles, so the diagonal grid shows.
  std::vector<uint8_t> image(size_t(2 * kSize) * 2 * kSize);
  for (int y = 0; y < 2 * kSize; ++y)
    for (int x = 0; x < 2 * kSize; ++x) image[size_t(y) * 2 * kSize + x] = Get(t, x, y);
  return pictures::WritePng(path, 2 * kSize, 2 * kSize, image, ProgramPalette(), 3);
}

bool WriteRotoPreview(const Tile& t, const std::string& path) {
  struct View {
    uint16_t u, v;
    uint8_t angle, zoom;
  };
  // Close-up to far-out, as the advertisement swings its zoom between 3 and 250.
  const View views[] = {{32768, 1024, 0, 127}, {5376, 6784, 20, 3},  {12000, 9000, 230, 24},
                        {40000, 3000, 40, 64},  {32768, 1024, 32, 190}, {32768, 1024, 170, 250}};
  const int columns = 2, rows = 3, gap = 4;
  const int width = columns * 320 + (columns - 1) * gap, height = rows * 183 + (rows - 1) * gap;
  std::vector<uint8_t> image(size_t(width) * height, 0);
  for (int i = 0; i < columns * rows; ++i) {
    std::vector<uint8_t> frame = Rotozoom(t, views[i].u, views[i].v, views[i].angle, views[i].zoom);
    int ox = (i % columns) * (320 + gap), oy = (i / columns) * (183 + gap);
    for (int y = 0; y < 183; ++y)
      for (int x = 0; x < 320; ++x) image[size_t(oy + y) * width + ox + x] = frame[size_t(y) * 320 + x];
  }
  return pictures::WritePng(path, width, height, image, ProgramPalette(), 2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, preview, rotoPreview;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--preview") && i + 1 < argc) {
      preview = argv[++i];
    } else if (!std::strcmp(argv[i], "--preview-roto") && i + 1 < argc) {
      rotoPreview = argv[++i];
    } else if (output.empty() && argv[i][0] != '-') {
      output = argv[i];
    } else {
      output.clear();
      preview.clear();
      rotoPreview.clear();
      break;
    }
  }
  if (output.empty() && preview.empty() && rotoPreview.empty()) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp [--preview TILE.png] [--preview-roto FRAMES.png]\n", argv[0]);
    return 2;
  }

  Tile texture = MakeTexture();
  int drawn = kSize * kSize - CountBackground(texture);
  if (!TopUpWithDust(texture)) {
    std::fprintf(stderr, "make_roto_texture: the drawing leaves %d background texels, need exactly %d\n",
                 kSize * kSize - drawn, kBackgroundTexels);
    return 1;
  }
  if (!preview.empty() || !rotoPreview.empty())
    std::printf("make_roto_texture: %d texels drawn, %d of dust, %d background\n", drawn,
                kSize * kSize - kBackgroundTexels - drawn, CountBackground(texture));

  if (!output.empty() &&
      !pictures::WriteTableSource(output, "pictures.h", "RotoTexture", texture,
                                  "Made by make_roto_texture: 128 rows of 128 texels, colour 10 the ground."))
    return 1;
  if (!preview.empty() && !WriteTilePreview(texture, preview)) return 1;
  if (!rotoPreview.empty() && !WriteRotoPreview(texture, rotoPreview)) return 1;
  return 0;
}
