// How the terminal frontend draws: its settings from the environment, and what the
// terminal's replies add where the environment leaves a choice open.
//   MORVA_TERM_CHARSET   utf8 | cp437   (default: utf8 when the locale is UTF-8)
//   MORVA_TERM_COLOR     24bit | 16     (default: 24bit when COLORTERM says so)
//   MORVA_TERM_GRAPHICS  sixel | kitty | blocks | blocks16  (default: by the replies)
//   MORVA_TERM_QUERY_MS  how long to wait for the replies (default 200; 0 asks nothing)
#pragma once
#include <string>

#include "terminal_detect.h"

enum class GraphicsTier { Sixel, Kitty, Blocks, Blocks16 };

struct TerminalSettings {
  // -1 unset (decided by the replies and the locale), else 0 or 1.
  int utf8 = -1;
  int trueColour = -1;
  bool graphicsSet = false;
  GraphicsTier graphics = GraphicsTier::Blocks16;
  int queryMilliseconds = 200;
};

struct TerminalOptions {
  bool utf8 = true;
  bool trueColour = true;
  GraphicsTier graphics = GraphicsTier::Blocks;
  bool bbsKeys = false;  // a BBS terminal program: 127 is Delete
};

// Reads the settings; false with a message for a value that is not one of the choices.
bool ReadTerminalSettings(TerminalSettings* settings, std::string* error);
// Whether the locale (LC_ALL, LC_CTYPE, LANG, the first one set) is UTF-8.
bool LocaleIsUtf8();
// The choices: a setting wins; then the replies; then the locale and COLORTERM.
TerminalOptions DecideTerminalOptions(const TerminalSettings& settings, const TerminalReplies& replies);
const char* GraphicsTierName(GraphicsTier tier);
