// The window's capture keys: F12 records (and never reaches the program, whose key reads
// do not know it), Shift+PrintScreen saves the text page, PrintScreen alone the PNG.
#include <gtest/gtest.h>

#include "sdl_keys.h"

namespace {

TEST(CaptureWindowKeys, F12RecordsAndShiftPrintScreenSavesTheTextPage) {
  const struct {
    SDL_Scancode scancode;
    uint16_t mod;
    WindowKey key;
  } cases[] = {
      {SDL_SCANCODE_F12, KMOD_NONE, WindowKey::ToggleRecording},
      {SDL_SCANCODE_F12, KMOD_LSHIFT | KMOD_LCTRL, WindowKey::ToggleRecording},
      {SDL_SCANCODE_F11, KMOD_NONE, WindowKey::None},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, WindowKey::SaveScreenshot},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NUM, WindowKey::SaveScreenshot},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT, WindowKey::SaveAnsi},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_RSHIFT | KMOD_NUM, WindowKey::SaveAnsi},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(c.key), static_cast<int>(WindowKeyOf(c.scancode, c.mod)))
        << SDL_GetScancodeName(c.scancode) << " with modifiers " << c.mod;
  // Were F12 given to the PC, its key reads would report nothing.
  for (uint16_t mod : {uint16_t{KMOD_NONE}, uint16_t{KMOD_LSHIFT}, uint16_t{KMOD_LCTRL}, uint16_t{KMOD_LALT}})
    EXPECT_EQ(KeyPress::Kind::None, TranslateKeyDown(SDLK_F12, SDL_SCANCODE_F12, mod).kind) << mod;
}

}  // namespace
