#include "application_form.h"

#include "bios_video.h"
#include "crunched_screen.h"
#include "dos_console.h"
#include "field_editor.h"
#include "form_layout.h"
#include "palette.h"

namespace {

void DrawScreen(const CrunchedScreen& screen, uint16_t destination) {
  DrawCrunchedScreen(screen.data, destination, screen.length);
}

void ShowPage1(const KindScreens& screens) {
  ClearScreen();
  SavePalette();
  BlackPalette();
  DrawScreen(*screens.header, 0);
  DrawScreen(CommonFormScreen, 160);
  // The stored footer says "page 1 of 3"; a form has two pages.
  GotoXY(78, 24);
  TextColor(7);
  WriteChar('2');
  FadeIn();
}

}  // namespace

void RunApplicationForm(AppKind kind) {
  KindScreens screens = ScreensOfKind(kind);
  // Each application starts empty: an earlier one of this run, saved or abandoned, must
  // not be saved again in this one's untouched fields, which the pages show empty.
  ClearAppRecord();
  WriteKindTag(kind);
  FadeOut();
  BiosSetVideoMode(0x03);

page1:
  ShowPage1(screens);
  for (const FieldPlace& place : kPage1Fields) {
    GotoXY(place.column, place.row);
    EditField(&Field(place.field), place.width);
    if (EditPageDown) break;  // PgUp ends a page-1 field as Enter does
    if (EditAbort) return;
  }

  ScrollWipe();
  DrawScreen(*screens.page2, 160);
  for (const FieldPlace& place : kPage2Fields) {
    GotoXY(place.column, place.row);
    EditField(&Field(place.field), place.width);
    if (EditPageUp) goto page1;  // PgDn ends a page-2 field as Enter does
    if (EditAbort) return;
  }

  FadeOut();
  SaveApplication();
  BiosSetVideoMode(0x13);
}
