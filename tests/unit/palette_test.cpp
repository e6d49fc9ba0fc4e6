// DAC access through the ports and the retrace-paced fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bios_video.h"
#include "display_timing.h"
#include "palette.h"
#include "test_host.h"
#include "vga.h"
#include "vga_rom.h"

namespace {

class Palette : public ::testing::Test, public MachineFixture {
 protected:
  void SetUp() override { BiosSetVideoMode(0x13); }
};

TEST_F(Palette, SaveBlackFadeInRestoresTheSavedPalette) {
  SavePalette();
  EXPECT_EQ(0, std::memcmp(SavedPalette, VgaPalette256, 768));
  BlackPalette();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(0, Vga.dac[i][0] | Vga.dac[i][1] | Vga.dac[i][2]);
  uint64_t start = host.now;
  FadeIn();
  EXPECT_EQ(0, std::memcmp(Vga.dac, VgaPalette256, 768));
  EXPECT_EQ(64u, timing::RetracesSoFar(host.now) - timing::RetracesSoFar(start));
}

using Dac = std::array<uint8_t, 768>;

Dac CurrentDac() {
  Dac d;
  std::memcpy(d.data(), Vga.dac, d.size());
  return d;
}

// The DAC as it stood when each retrace during `fade` began, and then after the fade:
// entry k is the palette after k steps, if the fade takes one step a retrace.
std::vector<Dac> DacAtEachRetrace(TestHost& host, void (*fade)()) {
  std::vector<Dac> seen;
  host.beforeWait = [&](uint64_t ticks) {
    if (ticks % timing::kTicksPerFrame == timing::kRetraceStart) seen.push_back(CurrentDac());
  };
  fade();
  host.beforeWait = nullptr;
  seen.push_back(CurrentDac());
  return seen;
}

TEST_F(Palette, FadeInClimbsOneStepARetraceUpToTheSavedPalette) {
  SavePalette();
  SavedPalette[3 * 5] = 40;
  BlackPalette();
  SetDacEntry(9, 63, 0, 0);    // red brighter than saved (21, 21, 63): stays
  SetDacEntry(12, 30, 1, 63);  // part way up already
  const Dac start = CurrentDac();
  std::vector<Dac> steps = DacAtEachRetrace(host, FadeIn);
  ASSERT_EQ(65u, steps.size());
  for (int k = 0; k <= 64; ++k)
    for (int i = 0; i < 768; ++i) {
      int expected = start[i] >= SavedPalette[i] ? start[i] : std::min<int>(SavedPalette[i], start[i] + k);
      ASSERT_EQ(expected, steps[k][i]) << "after step " << k << ", entry " << i / 3 << " component " << i % 3;
    }
  EXPECT_EQ(40, Vga.dac[5][0]);
  EXPECT_EQ(63, Vga.dac[9][0]);
}

TEST_F(Palette, FadeOutLowersOneStepARetraceToBlack) {
  SetDacEntry(3, 1, 63, 0);  // a component of 1 is 0 after the first step
  SetDacEntry(4, 32, 2, 17);
  const Dac start = CurrentDac();
  std::vector<Dac> steps = DacAtEachRetrace(host, FadeOut);
  ASSERT_EQ(65u, steps.size());
  for (int k = 0; k <= 64; ++k)
    for (int i = 0; i < 768; ++i)
      ASSERT_EQ(std::max(0, start[i] - k), steps[k][i]) << "after step " << k << ", entry " << i / 3 << " component "
                                                        << i % 3;
  EXPECT_EQ(0, steps[1][3 * 3]);
  EXPECT_EQ(62, steps[1][3 * 3 + 1]);
}

TEST_F(Palette, FadeOutEndsBlackAfter64Retraces) {
  SetDacEntry(3, 1, 63, 0);
  uint64_t start = host.now;
  FadeOut();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(0, Vga.dac[i][0] | Vga.dac[i][1] | Vga.dac[i][2]) << i;
  EXPECT_EQ(64u, timing::RetracesSoFar(host.now) - timing::RetracesSoFar(start));
  // A black palette still costs all 64 retraces.
  start = host.now;
  FadeOut();
  EXPECT_EQ(64u, timing::RetracesSoFar(host.now) - timing::RetracesSoFar(start));
}

TEST_F(Palette, WaitRetraceReturnsAtTheEndOfTheRetrace) {
  host.now = timing::kRetraceStart + 10;  // inside a retrace: that one counts
  WaitRetrace();
  EXPECT_EQ(timing::kRetraceEnd, host.now);
  WaitRetrace();
  EXPECT_EQ(timing::kTicksPerFrame + timing::kRetraceEnd, host.now);
}

TEST_F(Palette, BlackPaletteDuringARetraceActsWhenItEnds) {
  host.now = timing::kRetraceStart + 5;
  BlackPalette();
  EXPECT_EQ(timing::kRetraceEnd, host.now);
  uint8_t r, g, b;
  GetDacEntry(15, &r, &g, &b);
  EXPECT_EQ(0, r | g | b);
}

}  // namespace
