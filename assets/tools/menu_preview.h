// Draws, for previews only, what the title menu puts over the title picture: the frame,
// the label and the three kinds, with the ROM 8x8 font, on a 320x200 screen.
#pragma once
#include <cstdint>
#include <vector>

namespace pictures {

// A 320x200 screen holding `picture` (rows of 319 bytes from byte 1) as the menu shows it.
std::vector<uint8_t> ComposeTitleScreen(const std::vector<uint8_t>& picture);

}  // namespace pictures
