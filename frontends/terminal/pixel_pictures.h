// The 256-colour screen as a picture in pixels, for terminals that show them: sixel
// (from the DAC's 256 colours, scaled to the size picture_fit.h finds for the
// terminal's cells, 640x400 for cells of 8x16) and the kitty graphics protocol (24-bit, zlib-compressed, scaled by the
// terminal to 80x25 cells). Each replaces the last picture in the top-left corner.
#pragma once
#include <string>

#include "vga.h"

// Appends a sixel picture of the screen (DCS ... ST), or false when libsixel fails.
bool AppendSixelPicture(const VgaState& vga, int width, int height, std::string* out);
// Appends the kitty graphics commands that show the screen as image 1 over `columns` x
// `rows` cells at the cursor, the cursor left where it is.
void AppendKittyPicture(const VgaState& vga, int columns, int rows, std::string* out);
// Appends the command that takes image 1 off the screen.
void AppendKittyRemoval(std::string* out);
