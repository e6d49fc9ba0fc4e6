/*
 * Reads MORVA_TERM_* environment settings, rejecting any value that is not one of its choices with
 * a message, and merges them with the terminal's replies, falling back to the locale and
 * COLORTERM. A set value overrides detection; when charset or colour is unset, a CTerm reply gives
 * code page 437 and 16 colours. The graphics tier names are shared by the parser and their
 * printer.
 */
#include "terminal_options.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// An empty variable counts as unset, so MORVA_TERM_CHARSET= is ignored rather than rejected.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Case-insensitive match at every offset, so "en_US.UTF-8" and "C.utf8" both count.
bool ContainsUtf8(const char* s) {
  for (; *s; ++s)
    if (strncasecmp(s, "utf-8", 5) == 0 || strncasecmp(s, "utf8", 4) == 0) return true;
  return false;
}

}  // namespace

bool LocaleIsUtf8() {
  // Only the first non-empty variable decides: LC_ALL=C with LANG=en_US.UTF-8 gives false.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = Env(name)) return ContainsUtf8(v);
  return false;
}

bool ReadTerminalSettings(TerminalSettings* s, std::string* error) {
  if (const char* v = Env("MORVA_TERM_CHARSET")) {
    if (std::strcmp(v, "utf8") == 0) s->utf8 = 1;
    else if (std::strcmp(v, "cp437") == 0) s->utf8 = 0;
    else {
      *error = std::string("MORVA_TERM_CHARSET must be utf8 or cp437, not '") + v + "'";
      return false;
    }
  }
  if (const char* v = Env("MORVA_TERM_COLOR")) {
    if (std::strcmp(v, "24bit") == 0) s->trueColour = 1;
    else if (std::strcmp(v, "16") == 0) s->trueColour = 0;
    else {
      *error = std::string("MORVA_TERM_COLOR must be 24bit or 16, not '") + v + "'";
      return false;
    }
  }
  if (const char* v = Env("MORVA_TERM_GRAPHICS")) {
    // graphicsSet is set before the name is checked; a bad name still ends the read with false and
    // the message.
    s->graphicsSet = true;
    if (!GraphicsTierFromName(v, &s->graphics)) {
      *error = std::string("MORVA_TERM_GRAPHICS must be sixel, kitty, blocks, blocks16 or text, not '") + v + "'";
      return false;
    }
  }
  if (const char* v = Env("MORVA_TERM_QUERY_MS")) {
    char* end = nullptr;
    long ms = std::strtol(v, &end, 10);
    // "250" passes; "250ms" fails on the trailing text; "-1", "20000" and an overflowing number
    // clamped to LONG_MAX fail the range.
    if (*end != '\0' || ms < 0 || ms > 10000) {
      *error = std::string("MORVA_TERM_QUERY_MS must be a number of milliseconds up to 10000, not '") + v + "'";
      return false;
    }
    s->queryMilliseconds = static_cast<int>(ms);
  }
  return true;
}

TerminalOptions DecideTerminalOptions(const TerminalSettings& s, const TerminalReplies& r) {
  TerminalOptions o;
  // A negative ctermVersion is taken as no CTerm reply.
  const bool cterm = r.ctermVersion >= 0;
  // The types BBS terminal programs give over telnet (ANSI-BBS, SyncTERM's own).
  const bool bbsType = s.terminalType == "ansi-bbs" || s.terminalType == "syncterm" || s.terminalType == "pcansi";
  // Either sign suffices, so a BBS terminal type alone makes 127 Delete.
  o.bbsKeys = cterm || bbsType;
  o.keysTerm = s.terminalType;
  // BBS terminal programs speak code page 437 and 16 colours whatever the host's locale.
  if (s.utf8 >= 0) o.utf8 = s.utf8 == 1;
  else if (s.utf8UnlessBbs) o.utf8 = !o.bbsKeys;
  else o.utf8 = !cterm && LocaleIsUtf8();
  if (s.trueColour >= 0) {
    o.trueColour = s.trueColour == 1;
  } else {
    const char* ct = Env("COLORTERM");
    o.trueColour = !cterm && ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
  }
  if (s.graphicsSet) o.graphics = s.graphics;
  else if (s.bitsPerSecond > 0 && s.bitsPerSecond < kSlowLinkBitsPerSecond) o.graphics = GraphicsTier::Text;
  else if (r.sixel) o.graphics = GraphicsTier::Sixel;
  else if (r.kitty) o.graphics = GraphicsTier::Kitty;
  else o.graphics = o.trueColour ? GraphicsTier::Blocks : GraphicsTier::Blocks16;
  return o;
}

const char* GraphicsTierName(GraphicsTier tier) {
  switch (tier) {
    case GraphicsTier::Sixel: return "sixel";
    case GraphicsTier::Kitty: return "kitty";
    case GraphicsTier::Blocks: return "blocks";
    case GraphicsTier::Blocks16: return "blocks16";
    case GraphicsTier::Text: return "text";
  }
  // Reached only for a value outside the named enumerators.
  return "?";
}

bool GraphicsTierFromName(const std::string& name, GraphicsTier* tier) {
  // Names are checked through GraphicsTierName, so exactly the printed names are accepted.
  for (GraphicsTier t :
       {GraphicsTier::Sixel, GraphicsTier::Kitty, GraphicsTier::Blocks, GraphicsTier::Blocks16, GraphicsTier::Text}) {
    if (name == GraphicsTierName(t)) {
      *tier = t;
      return true;
    }
  }
  return false;
}
