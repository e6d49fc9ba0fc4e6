/*
 * Translates SDL keyboard events into the PC keyboard's terms: a scancode becomes the PcKey at the
 * same place, SDL's modifier bits become PcModifiers, and the key code becomes the character it
 * types. TranslateKeyDown joins these three and passes them to TranslatePcKey. WindowKeyOf
 * separately picks out the keys the window keeps before the PC sees them.
 */
#include "sdl_keys.h"

namespace {

struct ScancodePlace {
  SDL_Scancode scancode;
  PcKey key;
};

// SDL names its scancodes by the US keyboard's places, as PcKey does.
constexpr ScancodePlace kPlaces[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::Escape},
    {SDL_SCANCODE_F1, PcKey::F1}, {SDL_SCANCODE_F2, PcKey::F2}, {SDL_SCANCODE_F3, PcKey::F3},
    {SDL_SCANCODE_F4, PcKey::F4}, {SDL_SCANCODE_F5, PcKey::F5}, {SDL_SCANCODE_F6, PcKey::F6},
    {SDL_SCANCODE_F7, PcKey::F7}, {SDL_SCANCODE_F8, PcKey::F8}, {SDL_SCANCODE_F9, PcKey::F9},
    {SDL_SCANCODE_F10, PcKey::F10}, {SDL_SCANCODE_F11, PcKey::F11}, {SDL_SCANCODE_F12, PcKey::F12},
    {SDL_SCANCODE_PRINTSCREEN, PcKey::PrintScreen}, {SDL_SCANCODE_SCROLLLOCK, PcKey::ScrollLock},
    {SDL_SCANCODE_PAUSE, PcKey::Pause},
    {SDL_SCANCODE_GRAVE, PcKey::Backquote},
    {SDL_SCANCODE_1, PcKey::Digit1}, {SDL_SCANCODE_2, PcKey::Digit2}, {SDL_SCANCODE_3, PcKey::Digit3},
    {SDL_SCANCODE_4, PcKey::Digit4}, {SDL_SCANCODE_5, PcKey::Digit5}, {SDL_SCANCODE_6, PcKey::Digit6},
    {SDL_SCANCODE_7, PcKey::Digit7}, {SDL_SCANCODE_8, PcKey::Digit8}, {SDL_SCANCODE_9, PcKey::Digit9},
    {SDL_SCANCODE_0, PcKey::Digit0}, {SDL_SCANCODE_MINUS, PcKey::Minus}, {SDL_SCANCODE_EQUALS, PcKey::Equals},
    {SDL_SCANCODE_BACKSPACE, PcKey::Backspace}, {SDL_SCANCODE_TAB, PcKey::Tab},
    {SDL_SCANCODE_LEFTBRACKET, PcKey::LeftBracket}, {SDL_SCANCODE_RIGHTBRACKET, PcKey::RightBracket},
    {SDL_SCANCODE_BACKSLASH, PcKey::Backslash}, {SDL_SCANCODE_SEMICOLON, PcKey::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, PcKey::Quote}, {SDL_SCANCODE_RETURN, PcKey::Enter},
    {SDL_SCANCODE_NONUSBACKSLASH, PcKey::IntlBackslash}, {SDL_SCANCODE_COMMA, PcKey::Comma},
    {SDL_SCANCODE_PERIOD, PcKey::Period}, {SDL_SCANCODE_SLASH, PcKey::Slash}, {SDL_SCANCODE_SPACE, PcKey::Space},
    {SDL_SCANCODE_INSERT, PcKey::Insert}, {SDL_SCANCODE_DELETE, PcKey::Delete}, {SDL_SCANCODE_HOME, PcKey::Home},
    {SDL_SCANCODE_END, PcKey::End}, {SDL_SCANCODE_PAGEUP, PcKey::PageUp}, {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown},
    {SDL_SCANCODE_UP, PcKey::Up}, {SDL_SCANCODE_DOWN, PcKey::Down}, {SDL_SCANCODE_LEFT, PcKey::Left},
    {SDL_SCANCODE_RIGHT, PcKey::Right},
    {SDL_SCANCODE_KP_DIVIDE, PcKey::KpDivide}, {SDL_SCANCODE_KP_MULTIPLY, PcKey::KpMultiply},
    {SDL_SCANCODE_KP_MINUS, PcKey::KpMinus}, {SDL_SCANCODE_KP_PLUS, PcKey::KpPlus},
    {SDL_SCANCODE_KP_ENTER, PcKey::KpEnter}, {SDL_SCANCODE_KP_PERIOD, PcKey::KpPeriod},
    {SDL_SCANCODE_KP_0, PcKey::Kp0}, {SDL_SCANCODE_KP_1, PcKey::Kp1}, {SDL_SCANCODE_KP_2, PcKey::Kp2},
    {SDL_SCANCODE_KP_3, PcKey::Kp3}, {SDL_SCANCODE_KP_4, PcKey::Kp4}, {SDL_SCANCODE_KP_5, PcKey::Kp5},
    {SDL_SCANCODE_KP_6, PcKey::Kp6}, {SDL_SCANCODE_KP_7, PcKey::Kp7}, {SDL_SCANCODE_KP_8, PcKey::Kp8},
    {SDL_SCANCODE_KP_9, PcKey::Kp9},
};

}  // namespace

// Letters go by their offset from A, since both enums run A to Z in order. Every other scancode is
// looked up in kPlaces one entry at a time, and one not listed there, such as a media key, is
// Other.
PcKey PcKeyOfScancode(SDL_Scancode sc) {
  // The letters run A to Z in both.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<PcKey>(static_cast<int>(PcKey::A) + (sc - SDL_SCANCODE_A));
  for (const ScancodePlace& p : kPlaces)
    if (p.scancode == sc) return p.key;
  return PcKey::Other;
}

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover both the left and right keys, so either one sets
// the flag.
PcModifiers PcModifiersOf(uint16_t mod) {
  PcModifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  // AltGr on layouts that have one types characters; it is not the PC's Alt.
  m.alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
  m.numLock = (mod & KMOD_NUM) != 0;
  return m;
}

// A key typing 'a' gives 97; F1, whose code carries SDLK_SCANCODE_MASK, gives 0.
uint32_t LabelOfKeycode(SDL_Keycode sym) {
  // Keys without a character have their scancode in the key code, marked by this bit.
  if (sym < 0 || (sym & SDLK_SCANCODE_MASK) != 0) return 0;
  return static_cast<uint32_t>(sym);
}

WindowKey WindowKeyOf(SDL_Scancode sc, uint16_t mod) {
  // Alt here is the one from PcModifiersOf, so AltGr+Enter is not taken for full screen and goes
  // to the PC.
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && PcModifiersOf(mod).alt)
    return WindowKey::ToggleFullScreen;
  if (sc == SDL_SCANCODE_PRINTSCREEN) return PcModifiersOf(mod).shift ? WindowKey::SaveAnsi : WindowKey::SaveScreenshot;
  // F12 belongs to the window with any modifiers held.
  if (sc == SDL_SCANCODE_F12) return WindowKey::ToggleRecording;
  return WindowKey::None;
}

// The PC key comes from the scancode's place and the character from the layout's key code, so on a
// non-US layout the PC gets the US key with the local character.
KeyPress TranslateKeyDown(SDL_Keycode sym, SDL_Scancode sc, uint16_t mod) {
  return TranslatePcKey(PcKeyOfScancode(sc), PcModifiersOf(mod), LabelOfKeycode(sym));
}
