// One frame of the board advertisement as the browser gets it: the background turned and
// zoomed, the line of text over it, and the screen rendered to RGBA bytes for a canvas.
// The native benchmark case and the browser's benchmark module (ad_frame_wasm.cpp) time
// this same code, so their ratio is the browser's cost.
#pragma once
#include <cstdint>

#include "screen_render.h"

// The 256-colour screen, the texture's tables and the advertisement's font, as the
// program sets them up. The machine must have been reset.
void SetUpAdFrames();

// Frame `n` of the advertisement's kind of motion into `image`, then as RGBA into `rgba`
// (kMaxScreenWidth * kMaxScreenHeight * 4 bytes).
void DrawAdFrame(uint32_t n, ScreenImage* image, uint8_t* rgba);
