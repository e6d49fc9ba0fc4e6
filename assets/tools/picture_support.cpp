#include "picture_support.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "vga_rom.h"

namespace pictures {

Rgb DefaultColour(int index) {
  const uint8_t* p = VgaPalette256 + 3 * (index & 255);
  return {p[0], p[1], p[2]};
}

double Luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

int NearestColour(Rgb want, const std::vector<int>& candidates) {
  int best = candidates.empty() ? 0 : candidates.front();
  long bestDistance = -1;
  for (int index : candidates) {
    Rgb c = DefaultColour(index);
    long d = long(c.r - want.r) * (c.r - want.r) + long(c.g - want.g) * (c.g - want.g) +
             long(c.b - want.b) * (c.b - want.b);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  }
  return best;
}

std::vector<Rgb> DefaultPalette() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = DefaultColour(i);
  return palette;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
              const std::vector<Rgb>& palette, int scale) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "%s: cannot write PNG\n", path.c_str());
    return false;
  }
  const int outWidth = width * scale;
  const int outHeight = height * scale;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(outWidth), static_cast<png_uint_32>(outHeight), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(outWidth) * 3);
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      Rgb c = palette[pixels[static_cast<size_t>(y / scale) * width + x / scale]];
      // 6-bit DAC values to 8 bits, rounded.
      row[3 * x + 0] = static_cast<png_byte>((c.r * 255 + 31) / 63);
      row[3 * x + 1] = static_cast<png_byte>((c.g * 255 + 31) / 63);
      row[3 * x + 2] = static_cast<png_byte>((c.b * 255 + 31) / 63);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool WriteTableSource(const std::string& path, const std::string& header, const std::string& name,
                      const std::vector<uint8_t>& bytes, const std::string& comment) {
  std::ofstream out(path);
  if (!out) {
    std::perror(path.c_str());
    return false;
  }
  out << "// Generated at build time; do not edit. " << comment << "\n";
  out << "#include \"" << header << "\"\n\n";
  out << "const uint8_t " << name << "[" << bytes.size() << "] = {\n";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "   ";
    out << ' ' << int(bytes[i]) << ',';
    if (i % 24 == 23 || i + 1 == bytes.size()) out << '\n';
  }
  out << "};\n";
  out.close();
  return bool(out);
}

uint32_t FixedRandom::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

int FixedRandom::Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

double FixedRandom::Unit() { return (Next() >> 8) / 16777216.0; }

namespace {

// Taylor series of sin on [-pi/2, pi/2]; the terms up to x^23 leave an error far below
// the precision the pictures need.
double SinePolynomial(double x) {
  double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 11; ++n) {
    term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

}  // namespace

double Sine(double x) {
  const double twoPi = 2.0 * kPi;
  x -= std::floor(x / twoPi) * twoPi;  // now in [0, 2pi)
  if (x > kPi) x -= twoPi;              // [-pi, pi]
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  return SinePolynomial(x);
}

double Cosine(double x) { return Sine(x + kPi / 2); }

double ArcTan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  // atan of the smaller ratio, then fold into the right octant and quadrant.
  double ax = std::fabs(x), ay = std::fabs(y);
  bool swap = ay > ax;
  double z = swap ? ax / ay : ay / ax;  // 0 .. 1
  // Two halvings, atan(z) = 2 atan(z / (1 + sqrt(1 + z^2))), bring z below 0.2.
  z = z / (1.0 + std::sqrt(1.0 + z * z));
  z = z / (1.0 + std::sqrt(1.0 + z * z));
  double z2 = z * z, term = z, sum = z;
  for (int n = 1; n <= 14; ++n) {
    term = -term * z2;
    sum += term / (2.0 * n + 1.0);
  }
  double a = 4.0 * sum;
  if (swap) a = kPi / 2 - a;
  if (x < 0) a = kPi - a;
  return y < 0 ? -a : a;
}

double BayerThreshold(int x, int y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

}  // namespace pictures
