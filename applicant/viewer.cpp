/*
 * Shows a saved .APP file in text mode. A prompt reads the path, the file's first record is read
 * into the shared Application record, and the two form pages are drawn in turn with the answers
 * written into their brackets. PgDn, comma or Alt+Z leaves page 1; PgUp goes back from page 2;
 * Escape ends either page, on the credits screen.
 */
#include "viewer.h"

#include "crunched_screen.h"
#include "dos_console.h"
#include "dos_files.h"
#include "dos_runtime.h"
#include "form_layout.h"
#include "palette.h"
#include "screens.h"

namespace {

constexpr uint8_t kLightGrey = 7, kDarkGrey = 8, kWhite = 15, kBlue = 1, kBlack = 0;

uint8_t LastKey;

void WriteLineOfDashes() {
  TextColor(kDarkGrey);
  for (int i = 0; i < 80; ++i) WriteChar(0xC4);
}

void WriteLineEnd() {
  WriteChar(13);
  WriteChar(10);
}

// The kind's screens, or none when field 25 does not start with a, c or m.
bool KindOfRecord(AppKind* kind) { return KindOfTag(Field(25).chars[0], kind); }

void ShowFields(const FieldPlace* places, int count) {
  for (int i = 0; i < count; ++i) {
    GotoXY(places[i].column, places[i].row);
    ShowFieldText(Field(places[i].field));
  }
}

void ShowPage1() {
  ScrollWipe();
  AppKind kind;
  bool known = KindOfRecord(&kind);
  // A record whose field 25 names no kind still shows the common page and its answers, only
  // without a header.
  if (known) {
    const CrunchedScreen& header = *ScreensOfKind(kind).header;
    DrawCrunchedScreen(header.data, 0, header.length);
  }
  DrawCrunchedScreen(CommonFormScreen.data, 160, CommonFormScreen.length);
  TextColor(kWhite);
  ShowFields(kPage1Fields, 14);
}

void ShowPage2() {
  ScrollWipe();
  AppKind kind;
  if (KindOfRecord(&kind)) {
    const CrunchedScreen& page = *ScreensOfKind(kind).page2;
    DrawCrunchedScreen(page.data, 160, page.length);
  }
  ShowFields(kPage2Fields, 10);
}

enum class PageKey { Other, Escape, Comma, PageDown, PageUp };

// Reads one key. Alt+Z counts as ",": its second code is 44 too.
PageKey ReadPageKey() {
  uint8_t key = ReadKey();
  bool extended = key == 0;
  // An extended key's scan code replaces the zero, so the tests below see the second code, and 27
  // counts as Escape only when it came unextended.
  LastKey = extended ? ReadKey() : key;
  if (LastKey == 44) return PageKey::Comma;
  if (extended) {
    if (LastKey == 0x51) return PageKey::PageDown;
    if (LastKey == 0x49) return PageKey::PageUp;
  } else if (LastKey == 27) {
    return PageKey::Escape;
  }
  return PageKey::Other;
}

}  // namespace

void ShowFieldText(const AppField& field) {
  for (int i = 0; i < 80 && field.chars[i] != 0; ++i) WriteChar(field.chars[i]);
}

void ViewerReset() { LastKey = 0; }

void ViewFile() {
  // The prompt.
  TextColor(kLightGrey);
  GotoXY(1, 1);
  ClearScreen();
  WriteString(Pstr("\xED Morva App v1.OO \xED  application viewer"));
  WriteLineEnd();
  WriteLineOfDashes();
  TextColor(kLightGrey);
  GotoXY(1, 3);
  WriteString(Pstr("e.g. D:\\APPS\\KR-MUSO.APP or JT-ART.APP"));
  WriteLineEnd();
  WriteLineOfDashes();
  TextColor(kLightGrey);
  GotoXY(1, 5);
  WriteString(Pstr("ENTER PATH AND FILENAME OF THE APP TO VIEW : "));
  WriteLineEnd();
  WriteLineOfDashes();
  TextColor(kLightGrey);
  TextBackground(kBlue);
  TextColor(kWhite);
  GotoXY(46, 5);
  // 34 blanks on blue mark the input box from column 46 to column 79.
  for (int i = 0; i < 34; ++i) WriteChar(' ');
  GotoXY(46, 5);
  PascalString path = ReadLine();

  DosFile file{-1, 0};
  bool opened = false;
  // An empty line skips the file and goes straight to the credits.
  if (path.length > 0) {
    uint8_t name[256];
    for (int i = 0; i < path.length; ++i) name[i] = path.chars[i];
    name[path.length] = 0;
    CheckFileResult(DosOpen(&file, name, sizeof Application), "ViewFile");
    // Guards the close below, since file keeps its -1 handle when no name was given.
    opened = true;
    CheckFileResult(DosReadRecord(&file, &Application), "ViewFile");
    TextBackground(kBlack);

    for (;;) {
      ShowPage1();
      PageKey key;
      do key = ReadPageKey();
      while (key != PageKey::Escape && key != PageKey::Comma && key != PageKey::PageDown);
      if (key == PageKey::Escape) break;

      ShowPage2();
      do key = ReadPageKey();
      while (key != PageKey::Escape && key != PageKey::Comma && key != PageKey::PageUp);
      // On page 2, Escape, comma and Alt+Z all end the viewer; only PgUp goes back to page 1.
      if (key != PageKey::PageUp) break;
    }
  }

  // Closing.
  if (opened) CheckFileResult(DosClose(&file), "ViewFile");
  ClearScreen();
  SavePalette();
  BlackPalette();
  DrawCrunchedScreen(CreditsScreen.data, 0, CreditsScreen.length);
  FadeIn();
  GotoXY(1, 23);
}
