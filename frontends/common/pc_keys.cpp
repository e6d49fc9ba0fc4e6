#include "pc_keys.h"

#include <cstring>
#include <string>

#include "cp437.h"
#include "keyboard_layout.h"

namespace {

KeyPress Stroke(uint8_t scan, uint8_t character) { return {KeyPress::Kind::Stroke, MakeKey(scan, character), 0}; }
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

// Scan code of the cursor and editing block's keys (0 for the others).
uint8_t NavigationScan(PcKey key) {
  switch (key) {
    case PcKey::Home: return scan::kHome;
    case PcKey::Up: return scan::kUp;
    case PcKey::PageUp: return scan::kPgUp;
    case PcKey::Left: return scan::kLeft;
    case PcKey::Right: return scan::kRight;
    case PcKey::End: return scan::kEnd;
    case PcKey::Down: return scan::kDown;
    case PcKey::PageDown: return scan::kPgDn;
    case PcKey::Insert: return scan::kIns;
    case PcKey::Delete: return scan::kDel;
    default: return 0;
  }
}

// Scan code of a keypad key with Num Lock on (0 for keys that are not digits or the point).
uint8_t KeypadScan(PcKey key) {
  switch (key) {
    case PcKey::Kp7: return scan::kHome;
    case PcKey::Kp8: return scan::kUp;
    case PcKey::Kp9: return scan::kPgUp;
    case PcKey::Kp4: return scan::kLeft;
    case PcKey::Kp5: return 0x4C;
    case PcKey::Kp6: return scan::kRight;
    case PcKey::Kp1: return scan::kEnd;
    case PcKey::Kp2: return scan::kDown;
    case PcKey::Kp3: return scan::kPgDn;
    case PcKey::Kp0: return scan::kIns;
    case PcKey::KpPeriod: return scan::kDel;
    default: return 0;
  }
}

// The letter a key types, by its label on the user's layout, or by its place on a US
// keyboard when the label is not a Latin letter.
char LetterOf(PcKey key, uint32_t label) {
  if (label >= 'a' && label <= 'z') return static_cast<char>(label);
  if (label >= 'A' && label <= 'Z') return static_cast<char>(label - 'A' + 'a');
  if (key >= PcKey::A && key <= PcKey::Z) return static_cast<char>('a' + (static_cast<int>(key) - static_cast<int>(PcKey::A)));
  return 0;
}

}  // namespace

KeyPress TranslatePcKey(PcKey key, PcModifiers mods, uint32_t label) {
  const bool shift = mods.shift, ctrl = mods.ctrl, alt = mods.alt;

  // Ctrl+Pause is Break on today's keyboards; Ctrl+Scroll Lock was Break on the PC's first ones.
  if ((key == PcKey::Pause || key == PcKey::ScrollLock) && ctrl) return {KeyPress::Kind::Break, 0, 0};

  if (key >= PcKey::F1 && key <= PcKey::F10) {
    auto i = static_cast<uint8_t>(static_cast<int>(key) - static_cast<int>(PcKey::F1));
    if (alt) return Stroke(static_cast<uint8_t>(0x68 + i), 0);
    if (ctrl) return Stroke(static_cast<uint8_t>(0x5E + i), 0);
    if (shift) return Stroke(static_cast<uint8_t>(0x54 + i), 0);
    return Stroke(static_cast<uint8_t>(scan::kF1 + i), 0);
  }
  // F11 and F12 are missing from the keyboard the original read service knows; it skips them.
  if (key == PcKey::F11 || key == PcKey::F12) return kNone;

  if (uint8_t nav = NavigationScan(key)) return Navigation(nav, ctrl, alt);
  switch (key) {
    case PcKey::Escape: return alt ? kNone : Stroke(scan::kEscape, 27);
    case PcKey::Backspace: return alt ? kNone : Stroke(scan::kBackspace, ctrl ? 0x7F : 8);
    case PcKey::Tab:
      if (alt || ctrl) return kNone;
      return Stroke(scan::kTab, shift ? 0 : 9);
    case PcKey::Enter:
    case PcKey::KpEnter: return Stroke(scan::kEnter, ctrl ? 10 : 13);
    case PcKey::Space: return (ctrl || alt) ? Stroke(scan::kSpace, ' ') : Text();
    case PcKey::KpDivide: return (ctrl || alt) ? kNone : Text(0x35);
    case PcKey::KpMultiply: return (ctrl || alt) ? kNone : Text(0x37);
    case PcKey::KpMinus: return (ctrl || alt) ? kNone : Text(0x4A);
    case PcKey::KpPlus: return (ctrl || alt) ? kNone : Text(0x4E);
    default: break;
  }

  if (uint8_t kp = KeypadScan(key)) {
    // Num Lock on types the digit (Shift turns it back to the cursor key, as the host
    // itself does); off, the key moves the cursor. The 5 has nothing to move.
    if (mods.numLock && !shift && !ctrl && !alt) return Text(kp);
    if (kp == 0x4C) return kNone;
    return Navigation(kp, ctrl, alt);
  }

  // Keys that type characters. Alt wins over Ctrl, as in the BIOS.
  const char letter = LetterOf(key, label);
  if (alt) {
    if (letter) return Stroke(ScanCodeOfLetter(letter), 0);
    if (key >= PcKey::Digit1 && key <= PcKey::Digit0)
      return Stroke(static_cast<uint8_t>(0x78 + (static_cast<int>(key) - static_cast<int>(PcKey::Digit1))), 0);
    if (key == PcKey::Minus) return Stroke(0x82, 0);
    if (key == PcKey::Equals) return Stroke(0x83, 0);
    return kNone;
  }
  if (ctrl) {
    if (letter) return Stroke(ScanCodeOfLetter(letter), static_cast<uint8_t>(letter - 'a' + 1));
    switch (key) {
      case PcKey::Digit2: return Stroke(0x03, 0);  // NUL
      case PcKey::Digit6: return Stroke(0x07, 0x1E);
      case PcKey::Minus: return Stroke(0x0C, 0x1F);
      case PcKey::LeftBracket: return Stroke(0x1A, 0x1B);
      case PcKey::RightBracket: return Stroke(0x1B, 0x1D);
      case PcKey::Backslash: return Stroke(0x2B, 0x1C);
      default: return kNone;
    }
  }
  // Anything with a character of its own types it (the text comes separately).
  if (label >= 0x20 && label != 0x7F) return Text();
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

std::vector<KeyStroke> TranslatePaste(const char* utf8) {
  std::vector<KeyStroke> strokes;
  const char* p = utf8;
  const char* end = utf8 + std::strlen(utf8);
  while (p < end) {
    const char* start = p;
    uint32_t cp = NextUtf8(&p, end);
    if (cp == '\r' || cp == '\n') {
      if (cp == '\r' && p < end && *p == '\n') ++p;
      strokes.push_back(MakeKey(0x1C, 0x0D));
    } else if (cp == '\t') {
      strokes.push_back(MakeKey(0x0F, 0x09));
    } else {
      std::string one(start, p);
      for (KeyStroke k : TranslateText(one.c_str(), 0)) strokes.push_back(k);
    }
  }
  return strokes;
}
