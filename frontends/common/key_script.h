// The input scripts of the headless frontend, one command a line ('#' starts a comment):
//   key NAME         Enter, Esc, Backspace, Tab, Space, Left, Right, Up, Down, PgUp, PgDn,
//                    Home, End, Ins, Del, F1-F10, Alt+A to Alt+Z, Ctrl+Break, or a
//                    decimal character code 1-255
//   text REST        typed character by character (UTF-8 here, code page 437 to the program)
//   burst REST       the same characters all at once, as if typed while the program was
//                    busy: what does not fit in the keyboard buffer is lost, with a beep
//   wait MS          that much machine time passes before the next line
//   shot FILE.png    the visible screen as a PNG
//   dump PREFIX      raw state: PREFIX.vram, .text, .dac and .txt
//   at-exit shot FILE.png / at-exit dump PREFIX   the same, when the program ends
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bios_keyboard.h"

enum class ScriptOp { Keys, Burst, Break, Wait, Shot, Dump, AtExitShot, AtExitDump };

struct ScriptLine {
  ScriptOp op;
  std::vector<KeyStroke> keys;  // Keys: typed one a keyboard access; Burst: all at one
  uint64_t milliseconds = 0;    // Wait
  std::string path;             // Shot, Dump and their at-exit forms
  int lineNumber = 0;
};

// Parses a whole script. On a bad line returns false with a message naming the line.
bool ParseScript(const char* data, size_t size, std::vector<ScriptLine>* lines, std::string* error);
