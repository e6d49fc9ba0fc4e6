// The window's keyboard: SDL's key codes mapped to the PC keyboard (pc_keys.h), and the
// window's own keys. Pure functions, so the mapping can be checked without a display.
#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>

#include "pc_keys.h"

// The PC key at an SDL scancode's place; Other for keys the PC keyboard does not have.
PcKey PcKeyOfScancode(SDL_Scancode scancode);
// SDL's modifier bits (SDL_Keymod) as the PC knows them.
PcModifiers PcModifiersOf(uint16_t mod);
// The character an SDL key code stands for; 0 for keys that type none.
uint32_t LabelOfKeycode(SDL_Keycode sym);

// Keys the window keeps for itself, before the PC sees them.
enum class WindowKey : uint8_t {
  None,              // the PC's key
  ToggleFullScreen,  // Alt+Enter
  SaveScreenshot,    // PrintScreen
  SaveAnsi,          // Shift+PrintScreen: the text page as an .ans file
  ToggleRecording,   // F12 (the programs' key reads never see it): starts or ends a GIF
};
WindowKey WindowKeyOf(SDL_Scancode scancode, uint16_t mod);

// A key going down, with the modifiers held (SDL_Keymod bits), as the PC's BIOS reports it.
KeyPress TranslateKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);
