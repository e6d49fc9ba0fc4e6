// How the terminal frontend draws: its settings from the environment, and what the
// terminal's replies add where the environment leaves a choice open.
//   MORVA_TERM_CHARSET   utf8 | cp437   (default: utf8 when the locale is UTF-8)
//   MORVA_TERM_COLOR     24bit | 16     (default: 24bit when COLORTERM says so)
//   MORVA_TERM_GRAPHICS  sixel | kitty | blocks | blocks16 | text  (default: by the link's
//                        rate, then the replies)
//   MORVA_TERM_QUERY_MS  how long to wait for the replies (default 200; 0 asks nothing)
#pragma once
#include <string>

#include "terminal_detect.h"

// Text: the 256-colour screen's words (found in the ROM fonts) in their colours, without
// the picture, for a slow link.
enum class GraphicsTier { Sixel, Kitty, Blocks, Blocks16, Text };

// Below this rate (bits a second) a link gets the text tier unless a tier is set: the
// title menu's picture takes most of a minute at 9,600 (scripts/bench prints the figures).
constexpr int kSlowLinkBitsPerSecond = 19200;

struct TerminalSettings {
  // -1 unset (decided by the replies and the locale), else 0 or 1.
  int utf8 = -1;
  // With utf8 unset: UTF-8 unless the terminal is a BBS terminal program, whatever the
  // locale (which is the host's, not the caller's).
  bool utf8UnlessBbs = false;
  int trueColour = -1;
  bool graphicsSet = false;
  GraphicsTier graphics = GraphicsTier::Blocks16;
  int queryMilliseconds = 200;
  int bitsPerSecond = 0;  // the link's rate as the launcher knows it; 0: unknown
  // The caller's terminal type as the link heard it (telnet, rlogin), lower case; empty when
  // none came. It names the key sequences (libtermkey's terminfo entry), and a BBS
  // terminal program's type says 127 is Delete even without the CTerm reply.
  std::string terminalType;
};

struct TerminalOptions {
  bool utf8 = true;
  bool trueColour = true;
  GraphicsTier graphics = GraphicsTier::Blocks;
  bool bbsKeys = false;  // a BBS terminal program: 127 is Delete
  std::string keysTerm;  // the terminfo name the keys are decoded by; empty: TERM's
};

// Reads the settings; false with a message for a value that is not one of the choices.
bool ReadTerminalSettings(TerminalSettings* settings, std::string* error);
// Whether the locale (LC_ALL, LC_CTYPE, LANG, the first one set) is UTF-8.
bool LocaleIsUtf8();
// The choices: a setting wins; then the replies and the terminal type; then the locale
// and COLORTERM.
TerminalOptions DecideTerminalOptions(const TerminalSettings& settings, const TerminalReplies& replies);
const char* GraphicsTierName(GraphicsTier tier);
// The tier of a name GraphicsTierName gives; false for any other.
bool GraphicsTierFromName(const std::string& name, GraphicsTier* tier);
