// Writes a rendered screen as a PNG file.
#pragma once
#include "screen_render.h"

// False (with a message on standard error) when the file cannot be written.
bool WritePng(const char* path, const ScreenImage& image);
