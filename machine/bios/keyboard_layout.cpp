/*
 * Maps characters to (scan code, character) keystrokes for the US layout by position. A
 * character's index in kRows or kShifted plus kFirstScan is its scan code, so both tables must
 * stay in scan-code order and aligned with each other, with zero bytes where a scan code has no
 * printable key.
 */
#include "keyboard_layout.h"

#include <cstring>

namespace {
// The printable keys of the US layout in scan-code order from 0x02, unshifted and shifted.
constexpr char kRows[] = "1234567890-=\0\0qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./";
constexpr char kShifted[] = "!@#$%^&*()_+\0\0QWERTYUIOP{}\0\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
constexpr uint8_t kFirstScan = 0x02;
}  // namespace

uint8_t ScanCodeOfLetter(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return 0;
  for (size_t i = 0; i < sizeof kRows - 1; ++i)
    if (kRows[i] == letter) return static_cast<uint8_t>(kFirstScan + i);
  return 0;
}

KeyStroke KeyForCharacter(uint8_t c) {
  switch (c) {
    case 8: return MakeKey(scan::kBackspace, 8);
    case 9: return MakeKey(scan::kTab, 9);
    case 13: return MakeKey(scan::kEnter, 13);
    case 27: return MakeKey(scan::kEscape, 27);
    case ' ': return MakeKey(scan::kSpace, ' ');
    default: break;
  }
  // Codes 1-26 are Ctrl+A to Ctrl+Z and keep the control code as the character. For example, 3
  // looks up 'c' at index 44 of kRows, giving scan code 0x2E.
  if (c >= 1 && c <= 26) return MakeKey(ScanCodeOfLetter(static_cast<char>('a' + c - 1)), c);  // Ctrl+letter
  if (c >= 0x21 && c < 0x7F) {
    for (size_t i = 0; i < sizeof kRows - 1; ++i)
      if (kRows[i] == static_cast<char>(c) || kShifted[i] == static_cast<char>(c))
        return MakeKey(static_cast<uint8_t>(kFirstScan + i), c);
  }
  return MakeKey(0, c);
}

KeyStroke AltKeyForLetter(char letter) { return MakeKey(ScanCodeOfLetter(letter), 0); }
