// The browser's keyboard: KeyboardEvent.code names the key's place (by the US keyboard's
// labels, as PcKey does), and the page hands over the modifiers as bits.
#pragma once
#include <cstdint>

#include "pc_keys.h"

// A KeyboardEvent.code value ("KeyA", "ArrowUp", "Numpad7", ...) to the PC key at that
// place; PcKey::Other for keys the PC keyboard does not have.
PcKey PcKeyOfCode(const char* code);

// The page's modifier bits.
enum WebModifier : uint32_t {
  kWebShift = 1,
  kWebCtrl = 2,
  kWebAlt = 4,
  kWebAltGraph = 8,  // AltGr: types characters, neither the PC's Alt nor its Ctrl
  kWebNumLock = 16,
};
PcModifiers PcModifiersOfWeb(uint32_t bits);
