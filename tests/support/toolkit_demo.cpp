// A tiny program on the display toolkit, run end to end through the headless frontend
// by toolkit_e2e_test: a run-length text screen with line drawing, then lines and
// ROM-font text on the 256-colour screen, faded in and out.
#include <cstdint>

#include "bios_video.h"
#include "crunched_screen.h"
#include "display_toolkit.h"
#include "dos_console.h"
#include "font_text.h"
#include "mode13_drawing.h"
#include "palette.h"
#include "run_program.h"
#include "vga.h"

namespace {

// A framed box: bright white corners and lines on blue, yellow text on it, a blinking star.
const uint8_t kBox[] = {
    15, 17, 0xC9, 26, 19, 0xCD, 0xBB, 24,                        //
    0xBA, 14, 'T', 'o', 'o', 'l', 'k', 'i', 't', 25, 0, 27, '*', 27, 25, 10, 15, 0xBA, 24,  //
    0xC8, 26, 19, 0xCD, 0xBC, 24,
};

void Demo() {
  SelectFontVariant(kMenuFont);
  ConsoleInit();
  DrawCrunchedScreen(kBox, 160 * 2 + 20, sizeof kBox);
  GotoXY(1, 10);
  ReadKey();

  BiosSetVideoMode(0x13);
  FetchFontPointer();
  SavePalette();
  BlackPalette();
  for (int16_t i = 0; i < 16; ++i) DrawLine(0, static_cast<int16_t>(i * 10), 319, 199, static_cast<uint8_t>(32 + i), GraphicsWindow());
  DrawFontText(40, 40, Pstr("APPLY AS AN :"), 0);
  DrawFontText(40, 60, Pstr("ARTIST"), 2);
  DrawFontText(110, 60, Pstr("CODER"), 1);
  FadeIn();
  ReadKey();
  FadeOut();
  BiosSetVideoMode(0x03);
}

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, "toolkit_demo", Demo, ResetDisplayToolkit); }
