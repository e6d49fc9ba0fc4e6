// The VGA DAC through its ports, and fades paced by the vertical retrace.
#pragma once
#include <cstdint>

// Returns at the end of the retrace in progress, or else of the next one.
void WaitRetrace();
void GetDacEntry(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue);
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// One retrace wait, then all 256 entries black.
void BlackPalette();
// 64 steps, one a retrace, each lowering every non-zero component of all entries by 1.
void FadeOut();

// The palette a fade-in climbs back to: 256 entries of red, green, blue.
extern uint8_t SavedPalette[768];
// All 256 entries into SavedPalette.
void SavePalette();
// SavedPalette all zero, as at a program's start.
void PaletteReset();
// 64 steps, one a retrace, each raising every component below its saved value by 1.
void FadeIn();
