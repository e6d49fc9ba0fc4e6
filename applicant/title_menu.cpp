/*
 * Draws the mode 13h title menu: the framed title picture, a label and the three kind names, with
 * MenuSelection's item in colour 2 and the others in colour 1. Both full drawings start from a
 * black palette and fade in. After a move, DrawSelector alone repaints the names.
 */
#include "title_menu.h"

#include "font_text.h"
#include "mode13_drawing.h"
#include "palette.h"
#include "pictures.h"
#include "vga.h"

uint8_t MenuSelection;

namespace {

struct SelectorItem {
  int16_t x, y;
  PascalString text;
};

// Indexed by AppKind, so item n is the kind whose form Enter opens when MenuSelection is n.
constexpr SelectorItem kSelectorItems[3] = {
    {45, 180, Pstr("ARTIST")},
    {118, 180, Pstr("CODER")},
    {183, 180, Pstr("MUSICIAN")},
};

void DrawMenuScreen(int16_t labelX, const PascalString& label) {
  uint8_t* screen = GraphicsWindow();
  SavePalette();
  BlackPalette();
  BlitPicture(319, 165, 0, 0, TitlePicture, sizeof TitlePicture);
  DrawLine(0, 0, 320, 0, 8, screen);
  DrawLine(0, 165, 320, 165, 8, screen);
  DrawLine(0, 0, 0, 165, 8, screen);
  DrawLine(319, 0, 319, 165, 8, screen);
  PutPixel(0, 166, 0, screen);  // the bottom line spills one pixel into row 166
  DrawFontText(labelX, 153, label, 0);
  DrawSelector();
  FadeIn();
}

}  // namespace

void DrawSelector() {
  for (uint8_t kind = 0; kind < 3; ++kind) {
    const SelectorItem& item = kSelectorItems[kind];
    DrawFontText(item.x, item.y, item.text, MenuSelection == kind ? 2 : 1);
  }
}

void TitleMenuReset() { MenuSelection = 0; }

void DrawTitleScreen() { DrawMenuScreen(105, Pstr("APPLY AS AN :")); }

void RedrawTitleScreen() { DrawMenuScreen(100, Pstr("APPLY AS A :")); }
