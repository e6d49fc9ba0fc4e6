// Every version of the background's pixel loop against the algorithm written as plainly
// as it can be: the same bytes for every angle, every zoom and a spread of centres.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rotozoom.h"
#include "rotozoom_paths.h"

namespace {

// The oracle: steps from the tables with signed products and truncating divisions, cut
// to 16 bits; every pixel advances, then samples.
void PlainRows(const uint8_t* texture, uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom,
               int firstRow, int rowCount, uint8_t* frame) {
  auto step = [&](int32_t table, int32_t divisor) {
    return static_cast<uint16_t>(static_cast<int32_t>(zoom) * table / divisor);
  };
  uint8_t a2 = static_cast<uint8_t>(angle + 64);
  uint16_t du = step(CosTable[angle], 128), dv = step(SinTable[angle], 256);
  uint16_t duRow = step(CosTable[a2], 128), dvRow = step(SinTable[a2], 256);
  uint16_t uRow = static_cast<uint16_t>(centreU - 160 * du - 100 * duRow);
  uint16_t vRow = static_cast<uint16_t>(centreV - 160 * dv - 100 * dvRow);
  for (int y = 0; y < firstRow + rowCount; ++y) {
    uint16_t u = uRow, v = vRow;
    for (int x = 0; x < 320 && y >= firstRow; ++x) {
      u = static_cast<uint16_t>(u + du);
      v = static_cast<uint16_t>(v + dv);
      frame[y * 320 + x] = texture[((v >> 8) & 127) * 128 + (u >> 9)];
    }
    uRow = static_cast<uint16_t>(uRow + duRow);
    vRow = static_cast<uint16_t>(vRow + dvRow);
  }
}

// A spread of centres that differs from one (angle, zoom) to the next.
uint16_t Spread(uint32_t a, uint32_t b) { return static_cast<uint16_t>((a * 2654435761u ^ b * 40503u) >> 11); }

constexpr uint8_t kUntouched = 0xA5;

// Why a version cannot be checked on this machine. No emulator that runs the vector
// versions on a CPU without them is at hand, so such a version goes unchecked here, and
// the skip says so; the versions the CPU has are checked all the same.
std::string WhyNotHere(RotozoomPath path) {
  std::string name = RotozoomPathName(path);
#if defined(__x86_64__)
  if (path == RotozoomPath::Avx512)
    return name + " is not checked here: this CPU lacks AVX-512 F, BW or VBMI, which it needs";
  return name + " is not checked here: this CPU lacks " + (path == RotozoomPath::Avx2 ? "AVX2" : "it");
#else
  return name + " is not checked here: it is built only for x86-64";
#endif
}

class RotozoomExact : public ::testing::TestWithParam<RotozoomPath> {
 protected:
  void SetUp() override {
    if (!RotozoomPathAvailable(GetParam())) GTEST_SKIP() << WhyNotHere(GetParam());
    BuildTrigTables();
    // Random bytes of every value: a texel from a wrong index shows almost surely.
    uint32_t r = 12345;
    for (uint8_t& t : texture) {
      r = r * 1103515245u + 12345u;
      t = static_cast<uint8_t>(r >> 23);
    }
  }

  // Draws rows [firstRow, firstRow + rowCount) with the path under test and with the
  // oracle, each into a window full of kUntouched, and compares the whole windows.
  // With `band`, only the rows drawn and one row on either side are looked at, which is
  // what makes the test of all 65,536 pairs quick.
  bool SameRows(uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom, int firstRow, int rowCount,
                bool band = false) {
    size_t begin = band ? kGuard + 320 * static_cast<size_t>(firstRow) - 320 : 0;
    size_t end = band ? kGuard + 320 * static_cast<size_t>(firstRow + rowCount + 1) : drawn.size();
    if (firstRow == 0) begin = 0;
    std::memset(drawn.data() + begin, kUntouched, end - begin);
    std::memset(expected.data() + begin, kUntouched, end - begin);
    DrawRotozoomRows(GetParam(), texture, SetUpRotozoom(centreU, centreV, angle, zoom), firstRow, rowCount,
                     drawn.data() + kGuard);
    PlainRows(texture, centreU, centreV, angle, zoom, firstRow, rowCount, expected.data() + kGuard);
    if (std::memcmp(drawn.data() + begin, expected.data() + begin, end - begin) == 0) return true;
    size_t i = begin;
    while (drawn[i] == expected[i]) ++i;
    long offset = static_cast<long>(i) - kGuard;
    ADD_FAILURE() << "centre (" << centreU << ", " << centreV << ") angle " << int(angle) << " zoom " << int(zoom)
                  << " rows " << firstRow << "+" << rowCount << ": first difference at frame offset " << offset
                  << " (x " << (offset % 320 + 320) % 320 << ", y " << offset / 320 << "): " << int(drawn[i])
                  << " instead of " << int(expected[i]);
    return false;
  }

  static constexpr int kGuard = 64;  // bytes before the frame that nothing may touch
  uint8_t texture[16384];
  std::vector<uint8_t> drawn = std::vector<uint8_t>(kGuard + 65536);
  std::vector<uint8_t> expected = std::vector<uint8_t>(kGuard + 65536);
};

TEST_P(RotozoomExact, FirstMiddleAndLastRowsForEveryAngleAndZoom) {
  // All 65,536 pairs: the first two rows in one call (the step from row to row), a middle
  // row and the last, each with a centre of its own.
  int failures = 0;
  for (int angle = 0; angle < 256 && failures < 5; ++angle)
    for (int zoom = 0; zoom < 256 && failures < 5; ++zoom) {
      uint16_t cu = Spread(angle, zoom), cv = Spread(zoom + 7, angle * 3);
      auto a = static_cast<uint8_t>(angle);
      auto z = static_cast<uint8_t>(zoom);
      failures += !SameRows(cu, cv, a, z, 0, 2, true);
      failures += !SameRows(cv, cu, a, z, 91, 1, true);
      failures += !SameRows(static_cast<uint16_t>(cu ^ 0x8000), cv, a, z, 182, 1, true);
    }
}

TEST_P(RotozoomExact, WholeFramesForEveryAngle) {
  // Every angle at zooms from the ends and the middle of the range, with centres at the
  // corners of the coordinate space and inside it.
  const uint8_t zooms[] = {0, 1, 3, 127, 128, 250, 255};
  const uint16_t centres[][2] = {{0, 0}, {65535, 65535}, {32768, 1024}, {12345, 54321}};
  int failures = 0;
  for (int angle = 0; angle < 256 && failures < 5; ++angle)
    for (uint8_t zoom : zooms) {
      const uint16_t* c = centres[(angle + zoom) % 4];
      failures += !SameRows(c[0], c[1], static_cast<uint8_t>(angle), zoom, 0, kRotoRows);
    }
}

TEST_P(RotozoomExact, AnyRunOfRowsWritesOnlyThoseRows) {
  for (int first : {0, 1, 17, 100, 181})
    for (int count : {1, 2, 5})
      if (first + count <= kRotoRows) SameRows(40000, 300, 77, 201, first, count);
}

INSTANTIATE_TEST_SUITE_P(Paths, RotozoomExact, ::testing::ValuesIn(kRotozoomPaths),
                         [](const ::testing::TestParamInfo<RotozoomPath>& path) {
                           return std::string(RotozoomPathName(path.param));
                         });

TEST(RotozoomDispatch, ChoosesTheMostCapableVersionThisCpuRuns) {
  RotozoomPath best = BestRotozoomPath();
  EXPECT_TRUE(RotozoomPathAvailable(best));
  EXPECT_EQ(best, ActiveRotozoomPath());
  for (RotozoomPath p : kRotozoomPaths) {
    if (RotozoomPathAvailable(p)) {
      EXPECT_LE(static_cast<int>(p), static_cast<int>(best)) << RotozoomPathName(p);
    }
  }
  std::printf("DrawRotozoom runs the %s version here\n", RotozoomPathName(best));
}

}  // namespace
