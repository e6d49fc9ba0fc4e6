#include "board_ad.h"

#include <cstring>

#include "ad_line.h"
#include "bios_keyboard.h"
#include "bios_video.h"
#include "crunched_screen.h"
#include "display_toolkit.h"
#include "font_text.h"
#include "palette.h"
#include "rotozoom.h"
#include "screens.h"
#include "vga.h"

bool keySeen;

// Lines 2 to 6 are the same texts as the end screen's information lines.
const AdLine AdLines[kAdLineCount] = {
    {100, Pstr("- KELMIRR -")},
    {95, Pstr("+292-555-0142")},
    {50, Pstr("SYSOP QUELLWYN OF MORVA")},
    {10, Pstr("MORVA WHQ, SELKIE USHQ, ANVYL EHQ")},
    {20, Pstr("OXBOW MHQ, TARN DIST, GLOAM HQ")},
    {30, Pstr("MORVANET, LOOMNET, CINDERNET")},
    {60, Pstr("FAST ART/DEMOS/MUSIC")},
    {120, Pstr("CALL NOW!")},
};

bool KeyWaiting() { return BiosCheckKey(nullptr); }

void ClearTextBand() {
  // Starts mid-row 186 and runs on past the visible screen into the rest of the window.
  std::memset(GraphicsWindow() + 59760, 0, 5400);
}

void BoardAdMain() {
  SelectFontVariant(kAdvertFont);  // the lines' 8x16 characters
  BuildTrigTables();
  BiosSetVideoMode(0x13);
  FetchFontPointer();

  RotoState.centreU = 32768;  // column 64.0, the middle of the texture
  RotoState.centreV = 1024;   // row 4.0
  RotoState.angle = 0;
  RotoState.spin = 1;
  RotoState.zoom = 127;
  RotoState.zoomStep = -1;
  // Colour 10 is the texture's ground: a grey close to black instead of light green.
  SetDacEntry(10, 1, 1, 1);

  // Line 1 follows line 8; the motion is never reset, it runs on across lines and passes.
  int line = 0;
  do {
    ClearTextBand();
    ShowAdLine(AdLines[line].x, kAdLineY, AdLines[line].text, kAdFrameLimit);
    line = (line + 1) % kAdLineCount;
  } while (!keySeen);

  FadeOut();
  BiosSetVideoMode(0x03);
  // The key that ended the advertisement must not reach the command shell.
  BiosReadKey();
  DrawCrunchedScreen(AdEndScreen.data, 160, AdEndScreen.length);
  PlaceEndCursor();
}

void ResetBoardAd() {
  ResetDisplayToolkit();
  keySeen = false;
  AdLineReset();
  RotozoomReset();
}
