/*
 * Starts the program in the viewer when the first argument is /VIEW or /view; otherwise it runs
 * the title menu's key loop until Escape and ends on the credits screen. ResetApplicant zeroes
 * this file's key variables and the state of every module.
 */
#include "entry.h"

#include "app_record.h"
#include "application_form.h"
#include "bios_video.h"
#include "crunched_screen.h"
#include "display_toolkit.h"
#include "dos_console.h"
#include "dos_runtime.h"
#include "field_editor.h"
#include "font_text.h"
#include "palette.h"
#include "screens.h"
#include "title_menu.h"
#include "viewer.h"

namespace {

uint8_t LastKey;
uint8_t ExtendedKey;

void ClosingSequence() {
  FadeOut();
  BiosSetVideoMode(0x03);
  SavePalette();
  BlackPalette();
  DrawCrunchedScreen(CreditsScreen.data, 0, CreditsScreen.length);
  FadeIn();
  GotoXY(1, 23);
}

}  // namespace

void ApplicantMain() {
  SelectFontVariant(kMenuFont);  // the title menu's 8x8 characters
  ConsoleInit();
  ClearAppRecord();
  PascalString argument = FirstArgument();
  if (argument == Pstr("/VIEW") || argument == Pstr("/view")) {
    ViewFile();
    return;
  }

  BiosSetVideoMode(0x13);
  FetchFontPointer();
  DrawTitleScreen();
  for (;;) {
    LastKey = ReadKey();
    if (LastKey == 27) break;
    if (LastKey == 13) {
      // MoveSelection keeps the selection at most 2, so the cast names one of the three kinds.
      RunApplicationForm(static_cast<AppKind>(MenuSelection));
      // A form abandoned with Escape returns still in text mode, so mode 13h is set again before
      // the redraw.
      BiosSetVideoMode(0x13);
      RedrawTitleScreen();
    } else if (LastKey == 0) {
      ExtendedKey = ReadKey();
      MenuSelection = MoveSelection(MenuSelection, ExtendedKey);
      DrawSelector();
    }
  }
  ClosingSequence();
}

void ResetApplicant() {
  ResetDisplayToolkit();
  LastKey = 0;
  ExtendedKey = 0;
  TitleMenuReset();
  ClearAppRecord();
  FieldEditorReset();
  ViewerReset();
}
