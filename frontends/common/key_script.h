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
//   ans FILE.ans     the text page as ANSI art with a SAUCE record
//   record FILE.gif [Nx]   starts an animated capture (pixels N x N, 1-4; default 1)
//   record stop      ends it (the program's end does too)
//   at-exit shot FILE.png / at-exit dump PREFIX / at-exit ans FILE.ans
//                    the same, when the program ends
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bios_keyboard.h"

enum class ScriptOp {
  Keys, Burst, Break, Wait, Shot, Dump, Ans, Record, RecordStop, AtExitShot, AtExitDump, AtExitAns
};

struct ScriptLine {
  ScriptOp op;
  std::vector<KeyStroke> keys;  // Keys: typed one a keyboard access; Burst: all at one
  uint64_t milliseconds = 0;    // Wait
  std::string path;             // Shot, Dump, Ans, Record and the at-exit forms
  int scale = 1;                // Record: each pixel scale x scale
  int lineNumber = 0;
};

// Parses one line (without its line end) as line `number`, adding what it asks for to
// `lines` (nothing for a blank or comment line). On a bad line returns false with a
// message naming the line, its bytes escaped.
bool ParseScriptLine(std::string text, int number, std::vector<ScriptLine>* lines, std::string* error);
// Parses a whole script. On a bad line returns false with a message naming the line.
bool ParseScript(const char* data, size_t size, std::vector<ScriptLine>* lines, std::string* error);
