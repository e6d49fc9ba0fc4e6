/*
 * Draws numbered frames of the advertisement after a one-time setup, which must run first,
 * selecting the font, trig tables, mode 13h and a DAC entry.
 */
#include "ad_frame.h"

#include "bios_video.h"
#include "board_ad.h"
#include "font_text.h"
#include "palette.h"
#include "rgba_picture.h"
#include "rotozoom.h"
#include "vga.h"

void SetUpAdFrames() {
  SelectFontVariant(kAdvertFont);
  BuildTrigTables();
  BiosSetVideoMode(0x13);
  FetchFontPointer();
  SetDacEntry(10, 1, 1, 1);
}

void DrawAdFrame(uint32_t n, ScreenImage* image, uint8_t* rgba) {
  // Turning, zooming in and out, drifting: the ranges the program's motion covers.
  uint32_t z = n % 494;
  // z cycles over 494 frames, so zoom climbs from 3 to 249 and back: z=0 gives 3, z=247 gives 249,
  // z=493 gives 3.
  uint8_t zoom = static_cast<uint8_t>(z < 247 ? 3 + z : 249 - (z - 247));
  // The casts wrap both values, so any n is valid.
  DrawRotozoom(32768, static_cast<uint16_t>(1024 - 58 * n), static_cast<uint8_t>(n * 3), zoom);
  // Each frame shows the next line, cycling.
  const AdLine& line = AdLines[n % kAdLineCount];
  DrawFontText(line.x, kAdLineY, line.text, 1);
  RenderScreen(Vga, 0, image);
  ScreenImageToRgba(*image, rgba);
}
