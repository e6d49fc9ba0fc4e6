// applicant's title menu as it stands once drawn, for the tests and benchmarks of the
// text found over pictures: the picture, the label and the three kinds with ARTIST
// selected, without the frame lines and the fade of the program's own drawing.
#pragma once
#include "bios_video.h"
#include "font_text.h"
#include "mode13_drawing.h"
#include "pascal_string.h"
#include "pictures.h"

inline void DrawTitleMenuStill() {
  BiosSetVideoMode(0x13);
  SelectFontVariant(kMenuFont);
  FetchFontPointer();
  BlitPicture(319, 165, 0, 0, TitlePicture, sizeof TitlePicture);
  DrawFontText(105, 153, Pstr("APPLY AS AN :"), 0);
  DrawFontText(45, 180, Pstr("ARTIST"), 2);
  DrawFontText(118, 180, Pstr("CODER"), 1);
  DrawFontText(183, 180, Pstr("MUSICIAN"), 1);
}
