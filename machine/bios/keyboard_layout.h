// The US keyboard layout as the BIOS reports it: (scan code, character) pairs.
#pragma once
#include <cstdint>

#include "bios_keyboard.h"

namespace scan {
constexpr uint8_t kEscape = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B;  // F1-F10 follow one after another
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                  kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
}  // namespace scan

// Scan code of a letter key (either case), or 0 for anything else.
uint8_t ScanCodeOfLetter(char letter);
// The keystroke for a character typed on the US layout, with the shift state it needs;
// characters not on the keyboard (typed with Alt and the keypad) get scan code 0.
KeyStroke KeyForCharacter(uint8_t c);
// Alt+letter: character 0 and the letter's scan code.
KeyStroke AltKeyForLetter(char letter);
