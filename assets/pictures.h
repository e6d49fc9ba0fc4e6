// The 256-colour pictures: applicant's title picture and boardad's rotozoom texture.
// Both are made at build time by the deterministic generators in tools/.
#pragma once
#include <cstdint>

// Rows of 319 palette indices starting at byte 1; BlitPicture(319, 165, 0, 0) shows bytes 1-52,954.
extern const uint8_t TitlePicture[55310];
// 128 rows of 128 palette indices; colour 10 is the background.
extern const uint8_t RotoTexture[16384];
