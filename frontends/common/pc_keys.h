// The PC keyboard's rules, for every frontend: a key going down, by its place on the PC
// keyboard and with the modifiers held, as the BIOS reports it with the US layout (one
// (scan code, character) keystroke, typed text, Break or nothing); and typed text as
// keystrokes in code page 437. A frontend maps its host's key codes to PcKey and keeps
// its own keys (a window's full-screen toggle, say) before asking here.
#pragma once
#include <cstdint>
#include <vector>

#include "bios_keyboard.h"

// The keys of the PC keyboard by place, named after their US labels.
enum class PcKey : uint8_t {
  Other,  // no key of its own on the PC keyboard (a national key, a modifier alone, a media key)
  Escape, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  PrintScreen, ScrollLock, Pause,
  Backquote, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0, Minus, Equals,
  Backspace, Tab, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Enter, IntlBackslash,
  Comma, Period, Slash, Space,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
  KpDivide, KpMultiply, KpMinus, KpPlus, KpEnter, KpPeriod,
  Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
};

struct PcModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // the PC's Alt; a layout's AltGr, which types characters, is not it
  bool numLock = false;
};

struct KeyPress {
  enum class Kind : uint8_t {
    None,    // not a key the BIOS reports (a modifier, or a combination it drops)
    Stroke,  // one keystroke, in `stroke`
    Text,    // a key that types: its character comes as the host's typed text
    Break,   // Ctrl+Break
  };
  Kind kind = Kind::None;
  KeyStroke stroke = 0;
  // Text: the scan code the typed character carries when the key is not where the US
  // layout would put that character (the keypad); 0 otherwise.
  uint8_t textScan = 0;
};

// A key going down. `label` is the character the key types without Shift on the user's
// layout (0 when none, or not known): Ctrl and Alt with a letter go by the letter on the
// key, and a key that types a character comes as Text.
KeyPress TranslatePcKey(PcKey key, PcModifiers mods, uint32_t label);

// Typed text (UTF-8) as keystrokes in code page 437; characters the code page lacks are
// dropped. `textScan` is the one from the key that typed it.
std::vector<KeyStroke> TranslateText(const char* utf8, uint8_t textScan);

// Pasted text (UTF-8) as the keys that type it: characters as TranslateText, each line
// break (CR, LF or CR LF) as Enter and a tab as Tab; other controls and characters the
// code page lacks are dropped.
std::vector<KeyStroke> TranslatePaste(const char* utf8);
