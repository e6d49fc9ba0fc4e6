#include "ad_line.h"

#include "board_ad.h"
#include "font_text.h"
#include "rotozoom.h"

RotoMotion RotoState;
uint64_t RandomState;

namespace {

// A 64-bit linear congruential generator; its upper half is the well-mixed part.
uint32_t NextRandom32() {
  RandomState = RandomState * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(RandomState >> 32);
}

}  // namespace

uint16_t Random(uint16_t n) {
  // Draws past the last whole multiple of n are thrown away, so that no value gets a
  // larger share of the 2^32 outcomes than another.
  constexpr uint64_t kOutcomes = 1ull << 32;
  const uint64_t accepted = kOutcomes - kOutcomes % n;
  uint32_t r;
  do {
    r = NextRandom32();
  } while (r >= accepted);
  return static_cast<uint16_t>(r % n);
}

void AdLineReset() {
  RotoState = RotoMotion{};
  RandomState = 0;
}

void ShowAdLine(int16_t x, int16_t y, PascalString text, uint16_t frameLimit) {
  uint16_t frame = 1;
  do {
    ++frame;
    DrawRotozoom(RotoState.centreU, RotoState.centreV, RotoState.angle, RotoState.zoom);

    RotoState.angle = static_cast<uint8_t>(RotoState.angle + RotoState.spin);
    RotoState.centreV = static_cast<uint16_t>(RotoState.centreV - 58);
    RotoState.zoom = static_cast<uint8_t>(RotoState.zoom + RotoState.zoomStep);
    // zoom moves by one a frame and starts between the ends, so equality finds them.
    if (RotoState.zoom == 250 || RotoState.zoom == 3) RotoState.zoomStep = static_cast<int8_t>(-RotoState.zoomStep);
    if (Random(150) == 3) {
      // Random(5) - 3 spans -3 to +1; a standstill is drawn again.
      RotoState.spin = 0;
      while (RotoState.spin == 0) RotoState.spin = static_cast<int8_t>(Random(5) - 3);
    }

    DrawFontText(x, y, text, 1);
    if (KeyWaiting()) keySeen = true;
  } while (!keySeen && frame != frameLimit);
}
