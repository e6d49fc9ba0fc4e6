#include "web_keys.h"

#include <cstring>

namespace {

struct CodePlace {
  const char* code;
  PcKey key;
};

// The codes the UI Events standard gives the keys of a PC keyboard, beyond the letters
// and digits (KeyA-KeyZ and Digit0-Digit9, handled by their pattern).
constexpr CodePlace kPlaces[] = {
    {"Escape", PcKey::Escape},
    {"F1", PcKey::F1}, {"F2", PcKey::F2}, {"F3", PcKey::F3}, {"F4", PcKey::F4}, {"F5", PcKey::F5},
    {"F6", PcKey::F6}, {"F7", PcKey::F7}, {"F8", PcKey::F8}, {"F9", PcKey::F9}, {"F10", PcKey::F10},
    {"F11", PcKey::F11}, {"F12", PcKey::F12},
    {"PrintScreen", PcKey::PrintScreen}, {"ScrollLock", PcKey::ScrollLock}, {"Pause", PcKey::Pause},
    {"Backquote", PcKey::Backquote}, {"Minus", PcKey::Minus}, {"Equal", PcKey::Equals},
    {"Backspace", PcKey::Backspace}, {"Tab", PcKey::Tab},
    {"BracketLeft", PcKey::LeftBracket}, {"BracketRight", PcKey::RightBracket}, {"Backslash", PcKey::Backslash},
    {"Semicolon", PcKey::Semicolon}, {"Quote", PcKey::Quote}, {"Enter", PcKey::Enter},
    {"IntlBackslash", PcKey::IntlBackslash}, {"Comma", PcKey::Comma}, {"Period", PcKey::Period},
    {"Slash", PcKey::Slash}, {"Space", PcKey::Space},
    {"Insert", PcKey::Insert}, {"Delete", PcKey::Delete}, {"Home", PcKey::Home}, {"End", PcKey::End},
    {"PageUp", PcKey::PageUp}, {"PageDown", PcKey::PageDown},
    {"ArrowUp", PcKey::Up}, {"ArrowDown", PcKey::Down}, {"ArrowLeft", PcKey::Left}, {"ArrowRight", PcKey::Right},
    {"NumpadDivide", PcKey::KpDivide}, {"NumpadMultiply", PcKey::KpMultiply},
    {"NumpadSubtract", PcKey::KpMinus}, {"NumpadAdd", PcKey::KpPlus},
    {"NumpadEnter", PcKey::KpEnter}, {"NumpadDecimal", PcKey::KpPeriod},
    {"Numpad0", PcKey::Kp0}, {"Numpad1", PcKey::Kp1}, {"Numpad2", PcKey::Kp2}, {"Numpad3", PcKey::Kp3},
    {"Numpad4", PcKey::Kp4}, {"Numpad5", PcKey::Kp5}, {"Numpad6", PcKey::Kp6}, {"Numpad7", PcKey::Kp7},
    {"Numpad8", PcKey::Kp8}, {"Numpad9", PcKey::Kp9},
};

constexpr PcKey kDigits[] = {PcKey::Digit0, PcKey::Digit1, PcKey::Digit2, PcKey::Digit3, PcKey::Digit4,
                             PcKey::Digit5, PcKey::Digit6, PcKey::Digit7, PcKey::Digit8, PcKey::Digit9};

}  // namespace

PcKey PcKeyOfCode(const char* code) {
  // "KeyA" to "KeyZ": PcKey runs A to Z in order.
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
    return static_cast<PcKey>(static_cast<int>(PcKey::A) + (code[3] - 'A'));
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
    return kDigits[code[5] - '0'];
  for (const CodePlace& p : kPlaces)
    if (std::strcmp(p.code, code) == 0) return p.key;
  return PcKey::Other;
}

PcModifiers PcModifiersOfWeb(uint32_t bits) {
  PcModifiers m;
  m.shift = (bits & kWebShift) != 0;
  // AltGr types characters. Browsers on Windows report it as Ctrl and Alt held as well,
  // so with AltGr neither counts.
  const bool altGraph = (bits & kWebAltGraph) != 0;
  m.ctrl = (bits & kWebCtrl) != 0 && !altGraph;
  m.alt = (bits & kWebAlt) != 0 && !altGraph;
  m.numLock = (bits & kWebNumLock) != 0;
  return m;
}
