#include "sdl_keys.h"

#include <cstring>

#include "cp437.h"
#include "keyboard_layout.h"

namespace {

KeyPress Stroke(uint8_t scan, uint8_t character) { return {KeyPress::Kind::Stroke, MakeKey(scan, character), 0}; }
KeyPress Kind(KeyPress::Kind kind) { return {kind, 0, 0}; }
KeyPress Text(uint8_t scan = 0) { return {KeyPress::Kind::Text, 0, scan}; }
const KeyPress kNone{};

// A typed character in code page 437; controls never come as text.
int Cp437ForTyped(uint32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return -1;
  return Cp437FromUnicode(cp);
}

// The cursor and editing block, and the keypad with Num Lock off.
KeyPress Navigation(uint8_t scan, bool ctrl, bool alt) {
  // The BIOS's original read service drops the Alt combinations and most Ctrl ones of
  // these keys (only the enhanced keyboard has them).
  if (alt) return kNone;
  if (!ctrl) return Stroke(scan, 0);
  switch (scan) {
    case scan::kLeft: return Stroke(0x73, 0);
    case scan::kRight: return Stroke(0x74, 0);
    case scan::kEnd: return Stroke(0x75, 0);
    case scan::kPgDn: return Stroke(0x76, 0);
    case scan::kHome: return Stroke(0x77, 0);
    case scan::kPgUp: return Stroke(0x84, 0);
    default: return kNone;
  }
}

// Scan code of a keypad key with Num Lock on (0 for keys that are not digits or the point).
uint8_t KeypadScan(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_KP_7: return scan::kHome;
    case SDL_SCANCODE_KP_8: return scan::kUp;
    case SDL_SCANCODE_KP_9: return scan::kPgUp;
    case SDL_SCANCODE_KP_4: return scan::kLeft;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return scan::kRight;
    case SDL_SCANCODE_KP_1: return scan::kEnd;
    case SDL_SCANCODE_KP_2: return scan::kDown;
    case SDL_SCANCODE_KP_3: return scan::kPgDn;
    case SDL_SCANCODE_KP_0: return scan::kIns;
    case SDL_SCANCODE_KP_PERIOD: return scan::kDel;
    default: return 0;
  }
}

// The letter a key types, by its label on the user's layout, or by its place on a US
// keyboard when the label is not a Latin letter.
char LetterOf(SDL_Keycode sym, SDL_Scancode sc) {
  if (sym >= 'a' && sym <= 'z') return static_cast<char>(sym);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<char>('a' + (sc - SDL_SCANCODE_A));
  return 0;
}

}  // namespace

KeyPress TranslateKeyDown(SDL_Keycode sym, SDL_Scancode sc, uint16_t mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // AltGr on layouts that have one types characters; it is not the PC's Alt.
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
  const bool numLock = (mod & KMOD_NUM) != 0;

  // The window's own keys.
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && alt) return Kind(KeyPress::Kind::ToggleFullScreen);
  if (sc == SDL_SCANCODE_PRINTSCREEN) return Kind(KeyPress::Kind::SaveScreenshot);
  // Ctrl+Pause is Break on today's keyboards; Ctrl+Scroll Lock was Break on the PC's first ones.
  if ((sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_SCROLLLOCK) && ctrl) return Kind(KeyPress::Kind::Break);

  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    auto i = static_cast<uint8_t>(sc - SDL_SCANCODE_F1);
    if (alt) return Stroke(static_cast<uint8_t>(0x68 + i), 0);
    if (ctrl) return Stroke(static_cast<uint8_t>(0x5E + i), 0);
    if (shift) return Stroke(static_cast<uint8_t>(0x54 + i), 0);
    return Stroke(static_cast<uint8_t>(scan::kF1 + i), 0);
  }
  // F11 and F12 are missing from the keyboard the original read service knows; it skips them.

  switch (sc) {
    case SDL_SCANCODE_HOME: return Navigation(scan::kHome, ctrl, alt);
    case SDL_SCANCODE_UP: return Navigation(scan::kUp, ctrl, alt);
    case SDL_SCANCODE_PAGEUP: return Navigation(scan::kPgUp, ctrl, alt);
    case SDL_SCANCODE_LEFT: return Navigation(scan::kLeft, ctrl, alt);
    case SDL_SCANCODE_RIGHT: return Navigation(scan::kRight, ctrl, alt);
    case SDL_SCANCODE_END: return Navigation(scan::kEnd, ctrl, alt);
    case SDL_SCANCODE_DOWN: return Navigation(scan::kDown, ctrl, alt);
    case SDL_SCANCODE_PAGEDOWN: return Navigation(scan::kPgDn, ctrl, alt);
    case SDL_SCANCODE_INSERT: return Navigation(scan::kIns, ctrl, alt);
    case SDL_SCANCODE_DELETE: return Navigation(scan::kDel, ctrl, alt);
    case SDL_SCANCODE_ESCAPE: return alt ? kNone : Stroke(scan::kEscape, 27);
    case SDL_SCANCODE_BACKSPACE: return alt ? kNone : Stroke(scan::kBackspace, ctrl ? 0x7F : 8);
    case SDL_SCANCODE_TAB:
      if (alt || ctrl) return kNone;
      return Stroke(scan::kTab, shift ? 0 : 9);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Stroke(scan::kEnter, ctrl ? 10 : 13);
    case SDL_SCANCODE_SPACE: return (ctrl || alt) ? Stroke(scan::kSpace, ' ') : Text();
    case SDL_SCANCODE_KP_DIVIDE: return (ctrl || alt) ? kNone : Text(0x35);
    case SDL_SCANCODE_KP_MULTIPLY: return (ctrl || alt) ? kNone : Text(0x37);
    case SDL_SCANCODE_KP_MINUS: return (ctrl || alt) ? kNone : Text(0x4A);
    case SDL_SCANCODE_KP_PLUS: return (ctrl || alt) ? kNone : Text(0x4E);
    default: break;
  }

  if (uint8_t kp = KeypadScan(sc)) {
    // Num Lock on types the digit (Shift turns it back to the cursor key, as the host
    // itself does); off, the key moves the cursor. The 5 has nothing to move.
    if (numLock && !shift && !ctrl && !alt) return Text(kp);
    if (kp == 0x4C) return kNone;
    return Navigation(kp, ctrl, alt);
  }

  // Keys that type characters. Alt wins over Ctrl, as in the BIOS.
  const char letter = LetterOf(sym, sc);
  if (alt) {
    if (letter) return Stroke(ScanCodeOfLetter(letter), 0);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return Stroke(static_cast<uint8_t>(0x78 + (sc - SDL_SCANCODE_1)), 0);
    if (sc == SDL_SCANCODE_MINUS) return Stroke(0x82, 0);
    if (sc == SDL_SCANCODE_EQUALS) return Stroke(0x83, 0);
    return kNone;
  }
  if (ctrl) {
    if (letter) return Stroke(ScanCodeOfLetter(letter), static_cast<uint8_t>(letter - 'a' + 1));
    switch (sc) {
      case SDL_SCANCODE_2: return Stroke(0x03, 0);  // NUL
      case SDL_SCANCODE_6: return Stroke(0x07, 0x1E);
      case SDL_SCANCODE_MINUS: return Stroke(0x0C, 0x1F);
      case SDL_SCANCODE_LEFTBRACKET: return Stroke(0x1A, 0x1B);
      case SDL_SCANCODE_RIGHTBRACKET: return Stroke(0x1B, 0x1D);
      case SDL_SCANCODE_BACKSLASH: return Stroke(0x2B, 0x1C);
      default: return kNone;
    }
  }
  // Anything with a character of its own types it (the text comes separately).
  if (sym >= 0x20 && sym != 0x7F && (sym & SDLK_SCANCODE_MASK) == 0) return Text();
  return kNone;
}

std::vector<KeyStroke> TranslateText(const char* utf8, uint8_t textScan) {
  std::vector<uint8_t> chars;
  const char* p = utf8;
  const char* end = utf8 + std::strlen(utf8);
  while (p < end) {
    int c = Cp437ForTyped(NextUtf8(&p, end));
    if (c > 0) chars.push_back(static_cast<uint8_t>(c));
  }
  // The key's own scan code belongs to a single character it typed, not to a composed run.
  if (chars.size() != 1) textScan = 0;
  std::vector<KeyStroke> strokes;
  for (uint8_t ch : chars) {
    if (ch >= 0x20 && ch < 0x7F) {
      strokes.push_back(textScan ? MakeKey(textScan, ch) : KeyForCharacter(ch));
    } else {
      // Not on the US keyboard: the BIOS reports such characters (typed with Alt and
      // the keypad) with scan code 0.
      strokes.push_back(MakeKey(0, ch));
    }
  }
  return strokes;
}
