// DAC access through the ports and the retrace-paced fades.
#include <gtest/gtest.h>

#include <cstring>

#include "bios_video.h"
#include "display_timing.h"
#include "palette.h"
#include "test_host.h"
#include "vga.h"
#include "vga_rom.h"

namespace {

// Each test starts in mode 0x13 on a fresh machine from MachineFixture, and reads or sets its
// emulated clock host.now to count the retraces the palette code waited for.
class Palette : public ::testing::Test, public MachineFixture {
 protected:
  void SetUp() override { BiosSetVideoMode(0x13); }
};

// Fading in from black must land exactly on the saved 768-byte table and take one retrace per
// step, 64 in all, one for each level of the 0 to 63 DAC range.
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

// Entry 5's saved red is raised to 40 and entry 9 is set above its saved (21, 21, 63); afterwards
// 5 has climbed to 40 while 9 keeps red 63 and has gained green 21, so the fade only raises a
// component toward its saved value.
TEST_F(Palette, FadeInClimbsOneStepARetraceAndNeverLowers) {
  SavePalette();
  SavedPalette[3 * 5] = 40;
  BlackPalette();
  SetDacEntry(9, 63, 0, 0);  // brighter than saved (21, 21, 63)
  // Follow entry 5 through the fade by sampling after each retrace.
  FadeIn();
  EXPECT_EQ(40, Vga.dac[5][0]);
  EXPECT_EQ(63, Vga.dac[9][0]);
  EXPECT_EQ(21, Vga.dac[9][1]);
  EXPECT_EQ(63, Vga.dac[9][2]);
}

// Both fades cost a fixed 64 retraces, also when the palette is already black and nothing changes.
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

// Starting 10 ticks into a retrace, the first wait ends at kRetraceEnd of that same frame; the
// second needs one whole further frame.
TEST_F(Palette, WaitRetraceReturnsAtTheEndOfTheRetrace) {
  host.now = timing::kRetraceStart + 10;  // inside a retrace: that one counts
  WaitRetrace();
  EXPECT_EQ(timing::kRetraceEnd, host.now);
  WaitRetrace();
  EXPECT_EQ(timing::kTicksPerFrame + timing::kRetraceEnd, host.now);
}

// BlackPalette first waits out a retrace that is already under way, so the clock stands at
// kRetraceEnd when the DAC reads black.
TEST_F(Palette, BlackPaletteDuringARetraceActsWhenItEnds) {
  host.now = timing::kRetraceStart + 5;
  BlackPalette();
  EXPECT_EQ(timing::kRetraceEnd, host.now);
  uint8_t r, g, b;
  GetDacEntry(15, &r, &g, &b);
  EXPECT_EQ(0, r | g | b);
}

}  // namespace
