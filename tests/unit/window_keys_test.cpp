// The window's keyboard: SDL's key codes to the PC keyboard's places, modifiers and
// labels, and the window's own keys. The PC's rules themselves are pc_keyboard_test's.
#include <gtest/gtest.h>

#include "sdl_keys.h"

namespace {

// Each case pairs a physical scancode with the PcKey expected at that place. The last four cases
// are a modifier, a lock key, a media key and the keypad equals key, and all of them must come
// back as PcKey::Other.
TEST(WindowKeys, ScancodesMapToThePcKeysAtTheirPlaces) {
  const struct {
    SDL_Scancode scancode;
    PcKey key;
  } cases[] = {
      {SDL_SCANCODE_A, PcKey::A},          {SDL_SCANCODE_M, PcKey::M},
      {SDL_SCANCODE_Z, PcKey::Z},          {SDL_SCANCODE_1, PcKey::Digit1},
      {SDL_SCANCODE_0, PcKey::Digit0},     {SDL_SCANCODE_GRAVE, PcKey::Backquote},
      {SDL_SCANCODE_MINUS, PcKey::Minus},  {SDL_SCANCODE_APOSTROPHE, PcKey::Quote},
      {SDL_SCANCODE_NONUSBACKSLASH, PcKey::IntlBackslash},
      {SDL_SCANCODE_RETURN, PcKey::Enter}, {SDL_SCANCODE_KP_ENTER, PcKey::KpEnter},
      {SDL_SCANCODE_F1, PcKey::F1},        {SDL_SCANCODE_F12, PcKey::F12},
      {SDL_SCANCODE_UP, PcKey::Up},        {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown},
      {SDL_SCANCODE_KP_0, PcKey::Kp0},     {SDL_SCANCODE_KP_9, PcKey::Kp9},
      {SDL_SCANCODE_KP_PERIOD, PcKey::KpPeriod},
      {SDL_SCANCODE_PAUSE, PcKey::Pause},  {SDL_SCANCODE_PRINTSCREEN, PcKey::PrintScreen},
      {SDL_SCANCODE_LSHIFT, PcKey::Other}, {SDL_SCANCODE_CAPSLOCK, PcKey::Other},
      {SDL_SCANCODE_AUDIOPLAY, PcKey::Other}, {SDL_SCANCODE_KP_EQUALS, PcKey::Other},
  };
  // Both sides are cast to int so that a failure prints two plain numbers, and SDL's name for the
  // scancode tells which case failed.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(c.key), static_cast<int>(PcKeyOfScancode(c.scancode))) << SDL_GetScancodeName(c.scancode);
}

// Either side's Shift or Ctrl counts, and Num Lock is carried through into numLock.
TEST(WindowKeys, ModifiersAndLabels) {
  PcModifiers m = PcModifiersOf(KMOD_RSHIFT | KMOD_LCTRL | KMOD_NUM);
  EXPECT_TRUE(m.shift && m.ctrl && m.numLock && !m.alt);
  EXPECT_TRUE(PcModifiersOf(KMOD_RALT).alt);  // Right Alt on a US layout is Alt
  // KMOD_MODE marks Right Alt as AltGr, so the same Right Alt bit no longer sets alt.
  EXPECT_FALSE(PcModifiersOf(KMOD_RALT | KMOD_MODE).alt) << "AltGr types characters; it is not the PC's Alt";
  // Printable keys give their key code as the label, including codes above 127 such as 0xE9. Keys
  // that type nothing, like F1 or Shift, give 0.
  EXPECT_EQ('a', LabelOfKeycode(SDLK_a));
  EXPECT_EQ(0xE9u, LabelOfKeycode(0xE9));
  EXPECT_EQ(0u, LabelOfKeycode(SDLK_F1));
  EXPECT_EQ(0u, LabelOfKeycode(SDLK_LSHIFT));
}

// Enter or keypad Enter with either Alt toggles full screen, and PrintScreen saves a screenshot.
// Any other key with Alt is left to the PC.
TEST(WindowKeys, TheWindowKeepsAltEnterAndPrintScreen) {
  EXPECT_EQ(WindowKey::ToggleFullScreen, WindowKeyOf(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_EQ(WindowKey::ToggleFullScreen, WindowKeyOf(SDL_SCANCODE_KP_ENTER, KMOD_RALT));
  EXPECT_EQ(WindowKey::SaveScreenshot, WindowKeyOf(SDL_SCANCODE_PRINTSCREEN, KMOD_NONE));
  EXPECT_EQ(WindowKey::None, WindowKeyOf(SDL_SCANCODE_RETURN, KMOD_NONE));
  // With AltGr (KMOD_MODE) held, Enter is not the toggle, in line with ModifiersAndLabels.
  EXPECT_EQ(WindowKey::None, WindowKeyOf(SDL_SCANCODE_RETURN, KMOD_RALT | KMOD_MODE));
  EXPECT_EQ(WindowKey::None, WindowKeyOf(SDL_SCANCODE_A, KMOD_LALT));
}

// Whole key-downs, where SDL's key code and scancode both count.
TEST(WindowKeys, KeyDownsAsTheUsBiosReportsThem) {
  using Kind = KeyPress::Kind;
  // The loop below compares all three result fields for every case. stroke and textScan are
  // therefore expected to be zero whenever the kind does not use them.
  const struct {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    Kind kind;
    // A BIOS word: the scan code is in the high byte and the character in the low byte. For
    // example, 0x1011 is Ctrl+Q with Q's US scan code 0x10, which follows the layout's letter
    // rather than the physical A key, while an unknown Cyrillic letter falls back to A's place
    // (0x1E01).
    KeyStroke stroke;
    // Only for Text. It is the scan code the following text should carry, for example 0x48 for
    // keypad 8 with Num Lock. A value of 0 leaves it to the layout.
    uint8_t textScan;
  } cases[] = {
      {"a", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, Kind::Text, 0, 0},
      {"e acute key of a French layout", 0xE9, SDL_SCANCODE_2, KMOD_NONE, Kind::Text, 0, 0},
      {"AltGr+q types (@ on a German layout)", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, Kind::Text, 0, 0},
      {"Ctrl+Q where the US A is (AZERTY)", SDLK_q, SDL_SCANCODE_A, KMOD_LCTRL, Kind::Stroke, 0x1011, 0},
      {"Ctrl on a Cyrillic letter: its US place", 0x444, SDL_SCANCODE_A, KMOD_LCTRL, Kind::Stroke, 0x1E01, 0},
      {"Right Alt+X (US)", SDLK_x, SDL_SCANCODE_X, KMOD_RALT, Kind::Stroke, 0x2D00, 0},
      {"keypad 8, Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, Kind::Text, 0, 0x48},
      {"keypad 8 is Up", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, Kind::Stroke, 0x4800, 0},
      {"Ctrl+Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Kind::Break, 0, 0},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Kind::None, 0, 0},
      {"a media key", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, KMOD_NONE, Kind::None, 0, 0},
  };
  for (const auto& c : cases) {
    KeyPress p = TranslateKeyDown(c.sym, c.scancode, c.mod);
    EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(p.kind)) << c.what;
    EXPECT_EQ(c.stroke, p.stroke) << c.what;
    EXPECT_EQ(c.textScan, p.textScan) << c.what;
  }
}

}  // namespace
