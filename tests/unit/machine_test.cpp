// The emulated VGA, BIOS services and keyboard, checked against what the hardware does.
#include <gtest/gtest.h>

#include <cstring>

#include "bios_keyboard.h"
#include "bios_video.h"
#include "display_timing.h"
#include "io_bus.h"
#include "machine_speed.h"
#include "test_host.h"
#include "vga.h"
#include "vga_rom.h"

namespace {

TEST(VgaRom, GlyphsAreTheStandardOnes) {
  // 8x16 capital A and the full block; 8x8 smiley and capital A.
  const uint8_t a16[16] = {0, 0, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0xc6, 0xc6, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(VgaFont8x16 + 'A' * 16, a16, 16));
  for (int r = 0; r < 16; ++r) EXPECT_EQ(0xFF, VgaFont8x16[219 * 16 + r]) << r;
  const uint8_t smiley8[8] = {0x7e, 0x81, 0xa5, 0x81, 0xbd, 0x99, 0x81, 0x7e};
  EXPECT_EQ(0, std::memcmp(VgaFont8x8 + 1 * 8, smiley8, 8));
  const uint8_t a8[8] = {0x30, 0x78, 0xcc, 0xcc, 0xfc, 0xcc, 0xcc, 0x00};
  EXPECT_EQ(0, std::memcmp(VgaFont8x8 + 'A' * 8, a8, 8));
  for (int r = 0; r < 8; ++r) EXPECT_EQ(0, VgaFont8x8[r]);  // code 0 is blank
}

struct PaletteCase {
  int index;
  uint8_t r, g, b;
};

TEST(VgaRom, Mode13PaletteLayout) {
  const PaletteCase cases[] = {
      {0, 0, 0, 0},      {1, 0, 0, 42},     {6, 42, 21, 0},    {7, 42, 42, 42},  {8, 21, 21, 21},
      {10, 21, 63, 21},  {15, 63, 63, 63},  {16, 0, 0, 0},     {17, 5, 5, 5},    {31, 63, 63, 63},
      {32, 0, 0, 63},    {40, 63, 0, 0},    {48, 0, 63, 0},    {104, 0, 0, 28},  {176, 0, 0, 16},
      {247, 11, 12, 16}, {248, 0, 0, 0},    {255, 0, 0, 0},
  };
  for (const PaletteCase& c : cases) {
    EXPECT_EQ(c.r, VgaPalette256[3 * c.index]) << c.index;
    EXPECT_EQ(c.g, VgaPalette256[3 * c.index + 1]) << c.index;
    EXPECT_EQ(c.b, VgaPalette256[3 * c.index + 2]) << c.index;
  }
  // The grey ramp climbs; the last eight entries are black.
  for (int i = 17; i < 32; ++i) EXPECT_GT(VgaPalette256[3 * i], VgaPalette256[3 * (i - 1)]);
  for (int i = 248 * 3; i < 768; ++i) EXPECT_EQ(0, VgaPalette256[i]);
}

TEST(VgaRom, EgaPaletteIsIndexedByRgbBits) {
  // Bits 0-2 give two thirds of blue, green, red; bits 3-5 one third more.
  for (int i = 0; i < 64; ++i) {
    int r = ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21;
    int g = ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21;
    int b = (i & 1) * 42 + ((i >> 3) & 1) * 21;
    EXPECT_EQ(r, VgaPaletteEga64[3 * i]) << i;
    EXPECT_EQ(g, VgaPaletteEga64[3 * i + 1]) << i;
    EXPECT_EQ(b, VgaPaletteEga64[3 * i + 2]) << i;
  }
}

class Machine : public ::testing::Test, public MachineFixture {};

TEST_F(Machine, Mode13SetClearsTheWindowAndLoadsThePalette) {
  std::memset(Vga.graphics, 0x55, sizeof Vga.graphics);
  BiosSetVideoMode(0x13);
  EXPECT_EQ(VideoMode::Graphics320x200, Vga.mode);
  for (uint32_t i = 0; i < kGraphicsWindowSize; ++i) ASSERT_EQ(0, Vga.graphics[i]) << i;
  EXPECT_EQ(0, std::memcmp(Vga.dac, VgaPalette256, 768));
}

TEST_F(Machine, TextModeSetLoadsEgaColoursAndAttributeRegisters) {
  BiosSetVideoMode(0x13);
  BiosSetVideoMode(0x03);
  EXPECT_EQ(VideoMode::Text80x25, Vga.mode);
  EXPECT_EQ(0, std::memcmp(Vga.dac, VgaPaletteEga64, 192));
  for (int i = 64; i < 256; ++i) EXPECT_EQ(0, Vga.dac[i][0] | Vga.dac[i][1] | Vga.dac[i][2]) << i;
  EXPECT_EQ(0x14, Vga.attributePalette[6]);
  EXPECT_EQ(0x07, Vga.attributePalette[7]);
  EXPECT_EQ(0x38, Vga.attributePalette[8]);
  EXPECT_EQ(0x3F, Vga.attributePalette[15]);
  EXPECT_EQ(' ', Vga.text[0]);
  EXPECT_EQ(0x07, Vga.text[1]);
  EXPECT_EQ(0, Vga.cursorOffset);
}

TEST_F(Machine, DacPortsAutoIncrementAfterTheThirdAccess) {
  PortOut(0x3C8, 254);
  const uint8_t values[] = {1, 2, 3, 4, 5, 0xFF};
  for (uint8_t v : values) PortOut(0x3C9, v);
  EXPECT_EQ(1, Vga.dac[254][0]);
  EXPECT_EQ(3, Vga.dac[254][2]);
  EXPECT_EQ(63, Vga.dac[255][2]);  // six bits only
  EXPECT_EQ(0, PortIn(0x3C8));     // the index wrapped past 255
  // An entry is committed only when its third component arrives.
  PortOut(0x3C8, 10);
  PortOut(0x3C9, 9);
  PortOut(0x3C9, 9);
  EXPECT_NE(9, Vga.dac[10][0]);
  PortOut(0x3C9, 9);
  EXPECT_EQ(9, Vga.dac[10][0]);

  PortOut(0x3C7, 254);
  uint8_t got[6];
  for (uint8_t& g : got) g = PortIn(0x3C9);
  EXPECT_EQ(1, got[0]);
  EXPECT_EQ(4, got[3]);
  EXPECT_EQ(63, got[5]);
}

TEST_F(Machine, UnclaimedPortsFloatAndTheBusResetReleasesEveryClaim) {
  EXPECT_EQ(0xFF, PortIn(0x3C6));  // the DAC's pixel mask is not modelled
  EXPECT_EQ(0xFF, PortIn(0x60));
  PortOut(0x60, 0x12);  // goes nowhere
  PortOut(0x3C8, 7);
  EXPECT_EQ(7, PortIn(0x3C8));
  IoBusReset();
  EXPECT_EQ(0xFF, PortIn(0x3C8));
  EXPECT_EQ(0xFF, PortIn(0x3DA));
  PortOut(0x3C9, 1);
  PortOut(0x3C9, 2);
  PortOut(0x3C9, 3);
  EXPECT_EQ(7, Vga.dacWriteIndex);  // the DAC no longer sees its ports
  // The card claims them again at its reset, however often it is reset.
  for (int i = 0; i < 100; ++i) VgaReset();
  EXPECT_EQ(0x03, PortIn(0x3C7));
  EXPECT_EQ(0, PortIn(0x3C8));
}

TEST_F(Machine, StatusRegisterFollowsTheRetraceOfA70HzDisplay) {
  EXPECT_NEAR(70.086, static_cast<double>(timing::kDotClockHz) / timing::kTicksPerFrame, 0.001);
  host.now = timing::kRetraceStart - 1;
  EXPECT_EQ(0, PortIn(0x3DA) & 8);
  // Polling again cannot see a change before the retrace begins: the read sleeps until it does.
  EXPECT_EQ(8, PortIn(0x3DA) & 8);
  EXPECT_EQ(timing::kRetraceStart, host.now);
  EXPECT_EQ(0, PortIn(0x3DA) & 8);
  EXPECT_EQ(timing::kRetraceEnd, host.now);
}

TEST_F(Machine, KeyboardBufferHoldsFifteenKeysInOrder) {
  for (int i = 1; i <= 16; ++i) KeyboardPut(MakeKey(0, static_cast<uint8_t>(i)));
  EXPECT_EQ(15, KeyboardCount());
  KeyStroke k = 0;
  EXPECT_TRUE(BiosCheckKey(&k));
  EXPECT_EQ(1, KeyChar(k));
  EXPECT_EQ(15, KeyboardCount());  // the check leaves it there
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(i, KeyChar(BiosReadKey()));
  EXPECT_FALSE(BiosCheckKey(&k));
}

TEST_F(Machine, CheckingTheKeyboardPacesTheMachine) {
  MachineSetFrameRate(35);
  KeyStroke k;
  BiosCheckKey(&k);
  uint64_t first = host.now;
  for (int i = 0; i < 35; ++i) BiosCheckKey(&k);
  EXPECT_NEAR(static_cast<double>(host.now - first), static_cast<double>(timing::kDotClockHz), 40.0);
  MachineSetFrameRate(0);
  uint64_t before = host.now;
  for (int i = 0; i < 100; ++i) BiosCheckKey(&k);
  EXPECT_EQ(before, host.now);
}

TEST_F(Machine, CursorAndFontServices) {
  BiosSetCursorPosition(0, 22, 1);
  EXPECT_EQ(22 * 80 + 1, Vga.cursorOffset);
  EXPECT_EQ(0, BiosGetVideoState().activePage);
  EXPECT_EQ(VgaFont8x8, BiosGetFontPointer(1));
  EXPECT_EQ(VgaFont8x16, BiosGetFontPointer(6));
}

}  // namespace
