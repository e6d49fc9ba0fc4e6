// Build-time generator of the title picture behind applicant's menu: the group's name in
// big bevelled chrome-grey capitals over a swirl of circular ripples on a light ground.
//
//   make_title_picture OUTPUT.cpp [--preview RAW.png] [--preview-screen MENU.png]
//
// The table holds rows of 319 pixels starting at byte 1, so table byte 319*y + x is screen
// pixel (x, y); 55,310 bytes, of which rows 0-165 are shown.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "menu_preview.h"
#include "picture_support.h"

namespace {

using pictures::Rgb;

constexpr int kStride = 319;
constexpr int kTableSize = 55310;
constexpr int kRows = (kTableSize + kStride - 1) / kStride + 1;  // rows the table touches, and one spare

// ---------------------------------------------------------------------------------------------
// The letters: polygons in a letter-local frame (x right, y down, 0..kCap tall), with holes.

constexpr double kCap = 56.0;   // cap height in pixels
constexpr double kStem = 13.0;  // stroke thickness
constexpr int kSuper = 4;       // subsamples per pixel and axis for the letter masks

struct Point {
  double x, y;
};

struct Shape {
  std::vector<Point> outline;
  bool hole;
};

struct Glyph {
  double width;
  std::vector<Shape> shapes;
};

// A rectangle with its corners cut at 45 degrees by `cut` (0 = square).
std::vector<Point> CutBox(double x0, double y0, double x1, double y1, double cut) {
  if (cut <= 0) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return {{x0 + cut, y0}, {x1 - cut, y0}, {x1, y0 + cut}, {x1, y1 - cut},
          {x1 - cut, y1}, {x0 + cut, y1}, {x0, y1 - cut}, {x0, y0 + cut}};
}

Glyph LetterM() {
  const double w = 58, t = kStem, c = 8;
  // Two stems joined by a V that reaches down to 2/3 of the height.
  return {w,
          {{{{0, kCap}, {0, c}, {c, 0}, {t + 5, 0}, {w / 2, 24}, {w - t - 5, 0}, {w - c, 0}, {w, c},
             {w, kCap}, {w - t, kCap}, {w - t, 26}, {w / 2 + 5, kCap - 15}, {w / 2 - 5, kCap - 15},
             {t, 26}, {t, kCap}},
            false}}};
}

Glyph LetterO() {
  const double w = 49, t = kStem;
  return {w, {{CutBox(0, 0, w, kCap, 16), false}, {CutBox(t, t, w - t, kCap - t, 5), true}}};
}

Glyph LetterR() {
  const double w = 49, t = kStem, bowl = 33;
  // A bowl of full width over a leg that kicks out to the right.
  return {w,
          {{{{0, kCap}, {0, 0}, {w - 14, 0}, {w, 14}, {w, bowl - 10}, {w - 9, bowl - 1}, {w, bowl + 8},
             {w, kCap}, {w - t, kCap}, {w - t, bowl + 12}, {w - t - 6, bowl + 6}, {t, bowl + 6},
             {t, kCap}},
            false},
           {CutBox(t, t - 1, w - t, bowl - 6, 4), true}}};
}

Glyph LetterV() {
  const double w = 54, t = kStem;
  return {w,
          {{{{0, 0}, {t + 1, 0}, {w / 2, kCap - 22}, {w - t - 1, 0}, {w, 0}, {w, 8}, {w / 2 + 9, kCap},
             {w / 2 - 9, kCap}, {0, 8}},
            false}}};
}

Glyph LetterA() {
  const double w = 51, t = kStem;
  return {w,
          {{{{0, kCap}, {0, 16}, {16, 0}, {w - 16, 0}, {w, 16}, {w, kCap}, {w - t, kCap}, {w - t, 38},
             {t, 38}, {t, kCap}},
            false},
           {CutBox(t, t - 1, w - t, 26, 5), true}}};
}

bool Inside(const std::vector<Point>& polygon, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Squared Euclidean distance transform in one dimension (lower envelope of parabolas).
void DistanceTransform1D(const std::vector<double>& f, std::vector<double>& d) {
  const int n = static_cast<int>(f.size());
  std::vector<int> v(n);
  std::vector<double> z(n + 1);
  int k = 0;
  v[0] = 0;
  z[0] = -1e30;
  z[1] = 1e30;
  for (int q = 1; q < n; ++q) {
    double s;
    for (;;) {
      s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * q - 2.0 * v[k]);
      if (s <= z[k] && k > 0) {
        --k;
        continue;
      }
      break;
    }
    if (s <= z[k]) {  // k == 0: the new parabola replaces the first one
      v[0] = q;
      z[1] = 1e30;
      continue;
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = 1e30;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    d[q] = (q - v[k]) * double(q - v[k]) + f[v[k]];
  }
}

// Distance from every cell to the nearest cell where `target` is set, in cells.
std::vector<double> DistanceTo(const std::vector<uint8_t>& target, int width, int height) {
  const double far = 1e12;
  std::vector<double> grid(target.size());
  for (size_t i = 0; i < target.size(); ++i) grid[i] = target[i] ? 0.0 : far;
  std::vector<double> f(std::max(width, height)), d(std::max(width, height));
  for (int x = 0; x < width; ++x) {
    f.resize(height);
    d.resize(height);
    for (int y = 0; y < height; ++y) f[y] = grid[size_t(y) * width + x];
    DistanceTransform1D(f, d);
    for (int y = 0; y < height; ++y) grid[size_t(y) * width + x] = d[y];
  }
  for (int y = 0; y < height; ++y) {
    f.resize(width);
    d.resize(width);
    for (int x = 0; x < width; ++x) f[x] = grid[size_t(y) * width + x];
    DistanceTransform1D(f, d);
    for (int x = 0; x < width; ++x) grid[size_t(y) * width + x] = std::sqrt(d[x]);
  }
  return grid;
}

// The word, supersampled: a mask, the depth of every inside sample below the letter's edge and
// the distance of every outside sample from the letters, both in screen pixels.
struct Lettering {
  int width = 0, height = 0;  // in samples
  std::vector<uint8_t> mask;
  std::vector<double> depth, distance;
  double top = 0;  // screen row of the cap line

  bool At(int sx, int sy) const {
    return sx >= 0 && sy >= 0 && sx < width && sy < height && mask[size_t(sy) * width + sx];
  }
  // Share of the pixel (x, y) covered by the letters, shifted by (dx, dy) pixels.
  double Coverage(int x, int y) const {
    int n = 0;
    for (int j = 0; j < kSuper; ++j)
      for (int i = 0; i < kSuper; ++i) n += At(x * kSuper + i, y * kSuper + j);
    return n / double(kSuper * kSuper);
  }
};

Lettering DrawWord(double top, double gap, double slant) {
  std::vector<Glyph> word = {LetterM(), LetterO(), LetterR(), LetterV(), LetterA()};
  double total = gap * double(word.size() - 1) + slant * kCap;
  for (const Glyph& g : word) total += g.width;
  double left = (320.0 - total) / 2.0;

  Lettering l;
  l.top = top;
  l.width = 320 * kSuper;
  l.height = static_cast<int>((top + kCap + 12) * kSuper);
  l.mask.assign(size_t(l.width) * l.height, 0);
  double x0 = left;
  for (const Glyph& g : word) {
    for (int sy = 0; sy < l.height; ++sy) {
      double y = (sy + 0.5) / kSuper - top;
      if (y < 0 || y > kCap) continue;
      for (int sx = 0; sx < l.width; ++sx) {
        // Italic: the letter leans right, shifting rows above the baseline.
        double x = (sx + 0.5) / kSuper - x0 - slant * (kCap - y);
        if (x < -1 || x > g.width + 1) continue;
        bool in = false;
        for (const Shape& s : g.shapes)
          if (!s.hole && Inside(s.outline, x, y)) in = true;
        for (const Shape& s : g.shapes)
          if (s.hole && Inside(s.outline, x, y)) in = false;
        if (in) l.mask[size_t(sy) * l.width + sx] = 1;
      }
    }
    x0 += g.width + gap;
  }
  std::vector<uint8_t> outside(l.mask.size());
  for (size_t i = 0; i < outside.size(); ++i) outside[i] = !l.mask[i];
  l.depth = DistanceTo(outside, l.width, l.height);
  l.distance = DistanceTo(l.mask, l.width, l.height);
  for (double& v : l.depth) v /= kSuper;
  for (double& v : l.distance) v /= kSuper;
  return l;
}

// ---------------------------------------------------------------------------------------------
// The ground: circular waves from a few centres, twirled about the middle, on a light ramp.

// Light ramp, palest first: white, ice blue, periwinkle, lavender.
const std::vector<int> kGroundRamp = {31, 101, 102, 103, 80, 81, 82, 57};

struct Wave {
  double cx, cy, wavelength, weight, phase;
};

const Wave kWaves[] = {
    {40, 160, 36, 1.0, 0.0},
    {290, 130, 31, 0.8, 1.3},
};

// Where the label sits (glyph cells and their shadows), with the calm pool around it.
constexpr double kLabelLeft = 113, kLabelRight = 217, kLabelTop = 153, kLabelBottom = 161;

double Smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// 0 inside the label's box, rising to 1 about 26 pixels away from it.
double LabelCalm(double x, double y) {
  double dx = std::max({kLabelLeft - x, 0.0, x - kLabelRight});
  double dy = std::max({kLabelTop - y, 0.0, y - kLabelBottom});
  double d = std::sqrt(dx * dx + dy * dy * 2.0);
  return Smooth((d - 4.0) / 26.0);
}

// The ground's level at a point, 0 (palest) to 1.
double GroundLevel(double x, double y) {
  // Twirl: turn the point about the centre, most near it, fading out with distance.
  const double tx = 160, ty = 96, reach = 85, turn = 3.6;
  double rx = x - tx, ry = y - ty;
  double q = (rx * rx + ry * ry) / (reach * reach);
  double a = turn / ((1 + q) * (1 + q));
  double c = pictures::Cosine(a), s = pictures::Sine(a);
  double px = tx + rx * c - ry * s;
  double py = ty + rx * s + ry * c;

  double sum = 0, weights = 0;
  for (const Wave& w : kWaves) {
    double r = std::sqrt((px - w.cx) * (px - w.cx) + (py - w.cy) * (py - w.cy));
    sum += w.weight * pictures::Sine(2 * pictures::kPi * r / w.wavelength + w.phase);
    weights += w.weight;
  }
  double level = 0.5 + 0.5 * sum / weights;  // 0..1
  level = Smooth(level);
  double calm = LabelCalm(x, y);
  const double pool = 0.62;  // the label rests on a quiet, mid-light lavender
  return pool + (level - pool) * calm;
}

uint8_t GroundColour(int x, int y) {
  double level = GroundLevel(x, y) * double(kGroundRamp.size() - 1);
  int base = static_cast<int>(std::floor(level));
  double frac = level - base;
  int index = std::min(base + (frac > pictures::BayerThreshold(x, y) ? 1 : 0), int(kGroundRamp.size()) - 1);
  return static_cast<uint8_t>(kGroundRamp[index]);
}

// The ground seen through the letters' drop shadow: the same hue, darker.
uint8_t Shadowed(uint8_t colour) {
  static std::vector<int> candidates = [] {
    std::vector<int> all;
    for (int i = 16; i < 248; ++i) all.push_back(i);
    return all;
  }();
  Rgb c = pictures::DefaultColour(colour);
  return static_cast<uint8_t>(pictures::NearestColour({c.r * 62 / 100, c.g * 62 / 100, c.b * 70 / 100}, candidates));
}

// ---------------------------------------------------------------------------------------------
// Letter shading: a chrome face (light sky, dark horizon, lighter ground) with a lit bevel.

constexpr double kBevel = 4.0;  // bevel width in pixels

// Grey level 0..15 of the face at height v (0 top .. 1 bottom) of the capitals.
double FaceGrey(double v) {
  if (v < 0.56) return 14.0 - 8.0 * (v / 0.56);           // sky: 14 down to 6
  return 2.0 + 10.0 * Smooth((v - 0.56) / 0.44);           // ground: 2 up to 12
}

double SampleGrey(const Lettering& l, int sx, int sy) {
  size_t i = size_t(sy) * l.width + sx;
  double d = l.depth[i];
  double v = ((sy + 0.5) / kSuper - l.top) / kCap;
  if (d >= kBevel) return FaceGrey(v);
  // Bevel: the depth's gradient points inwards; the surface rises along it.
  auto depthAt = [&](int x, int y) {
    x = std::clamp(x, 0, l.width - 1);
    y = std::clamp(y, 0, l.height - 1);
    return l.depth[size_t(y) * l.width + x];
  };
  // A wide stencil, so that the steps of slanted edges do not show in the light.
  double gx = 0, gy = 0;
  for (int k = -2; k <= 2; ++k) {
    gx += depthAt(sx + 3, sy + k) - depthAt(sx - 3, sy + k);
    gy += depthAt(sx + k, sy + 3) - depthAt(sx + k, sy - 3);
  }
  double len = std::sqrt(gx * gx + gy * gy);
  if (len < 1e-9) return FaceGrey(v);
  gx /= len;
  gy /= len;
  // Light from the upper left: edges whose inward direction points down-right face it.
  const double lx = 0.62, ly = 0.78;
  double facing = gx * lx + gy * ly;  // -1 .. 1
  return std::clamp(8.5 + 7.5 * facing, 0.0, 15.0);
}

uint8_t LetterColour(const Lettering& l, int x, int y) {
  double sum = 0;
  int n = 0;
  for (int j = 0; j < kSuper; ++j)
    for (int i = 0; i < kSuper; ++i) {
      int sx = x * kSuper + i, sy = y * kSuper + j;
      if (!l.At(sx, sy)) continue;
      sum += SampleGrey(l, sx, sy);
      ++n;
    }
  double grey = n ? sum / n : 0;
  int level = std::clamp(static_cast<int>(std::lround(grey)), 1, 15);
  return static_cast<uint8_t>(16 + level);
}

// Glints on the chrome: a four-pointed star, white at the heart and greying along its rays.
struct Glint {
  int x, y, reach;
};
const Glint kGlints[] = {{21, 41, 7}, {296, 44, 6}};

void DrawGlint(std::vector<uint8_t>& image, const Glint& g) {
  auto put = [&](int x, int y, int colour) {
    if (x < 0 || x >= 320 || y < 0 || y >= kRows) return;
    uint8_t& p = image[size_t(y) * 320 + x];
    p = static_cast<uint8_t>(std::max<int>(p, colour));  // on the grey ramp: lighten only
  };
  for (int k = -g.reach; k <= g.reach; ++k) {
    int colour = 31 - 2 * std::abs(k) * 6 / g.reach;
    put(g.x + k, g.y, colour);
    put(g.x, g.y + k, colour);
  }
  for (int k = -1; k <= 1; k += 2) {
    put(g.x + k, g.y + k, 29);
    put(g.x + k, g.y - k, 29);
  }
}

// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> MakePicture() {
  const Lettering word = DrawWord(9.0, 7.0, 0.12);
  const int shadowX = 4, shadowY = 4;

  // The picture as a plain image, columns 0-319 and rows 0..kRows-1.
  std::vector<uint8_t> image(size_t(320) * kRows);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t colour = GroundColour(x, y);
      if (y * kSuper < word.height) {
        double cover = word.Coverage(x, y);
        double edge = word.distance[size_t(y * kSuper + kSuper / 2) * word.width + x * kSuper + kSuper / 2];
        if (cover >= 0.5) {
          colour = LetterColour(word, x, y);
        } else if (edge <= 1.25) {
          colour = 16;  // outline
        } else if (x >= shadowX && y >= shadowY && word.Coverage(x - shadowX, y - shadowY) >= 0.5) {
          colour = Shadowed(colour);
        }
      }
      image[size_t(y) * 320 + x] = colour;
    }
  }
  for (const Glint& g : kGlints) DrawGlint(image, g);

  // Table byte 319*y + x is pixel (x, y) for x 1..319; byte 319*y is thus pixel 319 of row y-1,
  // and byte 0 is pixel (0, 0).
  std::vector<uint8_t> table(kTableSize);
  for (int i = 0; i < kTableSize; ++i) {
    int y = i / kStride, x = i % kStride;
    if (x == 0 && y > 0) {
      x = 319;
      --y;
    }
    table[i] = image[size_t(y) * 320 + x];
  }
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, preview, screenPreview;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--preview") && i + 1 < argc) {
      preview = argv[++i];
    } else if (!std::strcmp(argv[i], "--preview-screen") && i + 1 < argc) {
      screenPreview = argv[++i];
    } else if (output.empty() && argv[i][0] != '-') {
      output = argv[i];
    } else {
      std::fprintf(stderr, "usage: %s OUTPUT.cpp [--preview RAW.png] [--preview-screen MENU.png]\n", argv[0]);
      return 2;
    }
  }
  if (output.empty() && preview.empty() && screenPreview.empty()) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp [--preview RAW.png] [--preview-screen MENU.png]\n", argv[0]);
    return 2;
  }

  std::vector<uint8_t> table = MakePicture();

  if (!output.empty() &&
      !pictures::WriteTableSource(output, "pictures.h", "TitlePicture", table,
                                  "Made by make_title_picture: rows of 319 pixels from byte 1."))
    return 1;
  if (!preview.empty()) {
    // Screen columns 1-319 of every row the table holds.
    const int rows = (kTableSize - 1) / kStride;
    std::vector<uint8_t> raw(size_t(kStride) * rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 1; x <= kStride; ++x) raw[size_t(y) * kStride + x - 1] = table[size_t(kStride) * y + x];
    if (!pictures::WritePng(preview, kStride, rows, raw, pictures::DefaultPalette(), 3)) return 1;
  }
  if (!screenPreview.empty() &&
      !pictures::WritePng(screenPreview, 320, 200, pictures::ComposeTitleScreen(table), pictures::DefaultPalette(), 3))
    return 1;
  return 0;
}
