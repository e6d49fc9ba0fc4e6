// Helpers shared by the picture generators: the default palette, PNG previews, the
// generated table source, a fixed-seed random generator and a sine that gives the same
// bits on every machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

struct Rgb {
  int r, g, b;  // 6-bit DAC components, 0-63
};

// Entry `index` of the DAC after the 256-colour mode set.
Rgb DefaultColour(int index);

// Luma of a 6-bit colour on a 0-63 scale (Rec. 601 weights).
double Luma(Rgb c);

// The index, among `candidates`, whose colour lies nearest to `want` (squared RGB distance;
// ties go to the earlier candidate).
int NearestColour(Rgb want, const std::vector<int>& candidates);

// An indexed image as a PNG. `palette` holds 256 6-bit colours; every pixel is blown up to
// a `scale` x `scale` block. Returns false and prints why when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
              const std::vector<Rgb>& palette, int scale);

// The default palette as 256 colours, ready to be edited for a preview.
std::vector<Rgb> DefaultPalette();

// A C++ source file that defines `const uint8_t name[size]` from `bytes`, including `header`.
bool WriteTableSource(const std::string& path, const std::string& header, const std::string& name,
                      const std::vector<uint8_t>& bytes, const std::string& comment);

// xorshift32 with a fixed seed chosen by the caller.
class FixedRandom {
 public:
  explicit FixedRandom(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  uint32_t Next();
  int Below(int n);      // 0 .. n-1
  double Unit();         // [0, 1)

 private:
  uint32_t state_;
};

// sin and cos by range reduction and a polynomial, using only + - * /, so that the result
// does not depend on the host's maths library.
double Sine(double x);
double Cosine(double x);
// sqrt is exactly rounded by IEEE 754, so std::sqrt is safe; atan2 is not, so this one is ours.
double ArcTan2(double y, double x);

constexpr double kPi = 3.14159265358979323846;

// The 4x4 ordered-dither threshold for pixel (x, y), in (0, 1).
double BayerThreshold(int x, int y);

}  // namespace pictures
