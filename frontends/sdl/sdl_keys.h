// The window's keyboard: SDL key presses and typed text as the PC's BIOS reports them
// with the US layout, as (scan code, character) keystrokes. Pure functions, so the
// table can be checked without a display.
#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <vector>

#include "bios_keyboard.h"

struct KeyPress {
  enum class Kind : uint8_t {
    None,              // not a key the BIOS reports (a modifier, or a combination it drops)
    Stroke,            // one keystroke, in `stroke`
    Text,              // a key that types: its character comes as SDL text input
    Break,             // Ctrl+Break
    ToggleFullScreen,  // Alt+Enter, kept by the window
    SaveScreenshot,    // PrintScreen, kept by the window
  };
  Kind kind = Kind::None;
  KeyStroke stroke = 0;
  // Text: the scan code the typed character carries when the key is not where the US
  // layout would put that character (the keypad); 0 otherwise.
  uint8_t textScan = 0;
};

// A key going down, with the modifiers held (SDL_Keymod bits).
KeyPress TranslateKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);

// Typed text (UTF-8) as keystrokes in code page 437; characters the code page lacks are
// dropped. `textScan` is the one from the key that typed it.
std::vector<KeyStroke> TranslateText(const char* utf8, uint8_t textScan);
