/*
 * Turns script text into ScriptLine records. ParseScript splits the data at line feeds and hands
 * each line to ParseScriptLine, which splits off the command word, checks its argument and appends
 * one record; blank and comment lines add none. Key names go through ParseKeyName and numbers
 * through ParseNumber. The first bad line stops the parse, and the records of the lines before it
 * stay in the vector.
 */
#include "key_script.h"

#include <cstring>

#include "capture_frame.h"
#include "cp437.h"
#include "host_message.h"
#include "keyboard_layout.h"

namespace {

struct NamedKey {
  const char* name;
  KeyStroke key;
};

// Each name carries a scan code and the character reported with it; the cursor and editing keys
// report character 0.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", MakeKey(scan::kEnter, 13)},  {"Esc", MakeKey(scan::kEscape, 27)},
    {"Backspace", MakeKey(scan::kBackspace, 8)}, {"Tab", MakeKey(scan::kTab, 9)},
    {"Space", MakeKey(scan::kSpace, ' ')},  {"Left", MakeKey(scan::kLeft, 0)},
    {"Right", MakeKey(scan::kRight, 0)},   {"Up", MakeKey(scan::kUp, 0)},
    {"Down", MakeKey(scan::kDown, 0)},     {"PgUp", MakeKey(scan::kPgUp, 0)},
    {"PgDn", MakeKey(scan::kPgDn, 0)},     {"Home", MakeKey(scan::kHome, 0)},
    {"End", MakeKey(scan::kEnd, 0)},       {"Ins", MakeKey(scan::kIns, 0)},
    {"Del", MakeKey(scan::kDel, 0)},
};

bool ParseNumber(const std::string& s, uint64_t max, uint64_t* value) {
  // At most nineteen digits keep v * 10 + digit inside 64 bits. Signs, blanks and empty text are
  // rejected, and *value is set only on success.
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > max) return false;
  *value = v;
  return true;
}

bool ParseKeyName(const std::string& name, ScriptLine* line) {
  // Keys is the default; Ctrl+Break switches the line to Break and adds no keystroke.
  line->op = ScriptOp::Keys;
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      line->keys.push_back(k.key);
      return true;
    }
  }
  if (name == "Ctrl+Break") {
    line->op = ScriptOp::Break;
    return true;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    uint64_t n = 0;
    // F1 to F10 map to consecutive scan codes from kF1. F0 fails the n >= 1 test and F11 fails the
    // maximum of 10.
    if (ParseNumber(name.substr(1), 10, &n) && n >= 1) {
      line->keys.push_back(MakeKey(static_cast<uint8_t>(scan::kF1 + n - 1), 0));
      return true;
    }
  }
  // Only an upper-case letter may follow Alt+, so Alt+a is unknown.
  if (name.size() == 5 && name.compare(0, 4, "Alt+") == 0 && name[4] >= 'A' && name[4] <= 'Z') {
    line->keys.push_back(AltKeyForLetter(name[4]));
    return true;
  }
  uint64_t code = 0;
  // Code 0 is refused, so key 0 is an unknown key, while key 65 types the character with code 65.
  if (ParseNumber(name, 255, &code) && code >= 1) {
    line->keys.push_back(KeyForCharacter(static_cast<uint8_t>(code)));
    return true;
  }
  return false;
}

}  // namespace

bool ParseScriptLine(std::string text, int number, std::vector<ScriptLine>* lines, std::string* error) {
  // A trailing CR is dropped so that scripts with CR LF line ends parse the same way.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::string command;
  std::string rest;
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos || text[start] == '#') return true;
  // The command ends at the first space and `rest` starts one byte after it, so text and burst
  // type every further space: "text  a" with two spaces types a space and then an a.
  size_t space = text.find(' ', start);
  command = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
  if (space != std::string::npos) rest = text.substr(space + 1);

  ScriptLine line;
  line.lineNumber = number;
  auto fail = [&](const char* what) {
    *error = "script line " + std::to_string(number) + ": " + what + ": " + EscapedText(text);
    return false;
  };
  // Arguments other than the text of `text` lose their surrounding blanks and comments.
  auto argument = [&](std::string s) {
    // A # anywhere cuts the argument off, so a file name given here cannot contain one.
    size_t hash = s.find('#');
    if (hash != std::string::npos) s.erase(hash);
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };

  if (command == "text" || command == "burst") {
    line.op = command == "text" ? ScriptOp::Keys : ScriptOp::Burst;
    const char* p = rest.data();
    const char* end = p + rest.size();
    // An empty rest still gives a Keys or Burst line, with no keystrokes.
    while (p < end) {
      uint32_t cp = NextUtf8(&p, end);
      int c = Cp437FromUnicode(cp);
      // Code points with no code page 437 byte, and any that map to 0, fail the line.
      if (c <= 0) return fail("character not in code page 437");
      line.keys.push_back(KeyForCharacter(static_cast<uint8_t>(c)));
    }
  } else if (command == "key") {
    if (!ParseKeyName(argument(rest), &line)) return fail("unknown key");
  } else if (command == "wait") {
    // 86,400,000 ms is 24 hours, the longest wait accepted.
    if (!ParseNumber(argument(rest), 86'400'000, &line.milliseconds)) return fail("bad wait");
    line.op = ScriptOp::Wait;
  } else if (command == "shot" || command == "dump" || command == "ans") {
    line.path = argument(rest);
    if (line.path.empty()) return fail("missing file name");
    line.op = command == "shot" ? ScriptOp::Shot : command == "dump" ? ScriptOp::Dump : ScriptOp::Ans;
  } else if (command == "record") {
    std::string what = argument(rest);
    if (what == "stop") {
      line.op = ScriptOp::RecordStop;
    } else {
      // A last word of digits and x (2x) is the scale; the name is the rest.
      size_t sp = what.find_last_of(" \t");
      size_t word = sp == std::string::npos ? 0 : sp + 1;
      uint64_t scale = 1;
      if (what.size() - word >= 2 && what.back() == 'x' &&
          what.find_first_not_of("0123456789", word) == what.size() - 1) {
        // 0x fails the scale < 1 test and 5x fails the maximum.
        if (!ParseNumber(what.substr(word, what.size() - word - 1), kMaxCaptureScale, &scale) || scale < 1)
          return fail("bad scale (1x to 4x)");
        what = argument(what.substr(0, word));
      }
      if (what.empty()) return fail("missing file name");
      line.op = ScriptOp::Record;
      line.path = what;
      line.scale = static_cast<int>(scale);
    }
  } else if (command == "at-exit") {
    std::string what = argument(rest);
    // The verb is the text before the first space and the trimmed rest is the file, so "at-exit
    // shot" with nothing after it fails.
    size_t sp = what.find(' ');
    std::string verb = what.substr(0, sp);
    line.path = sp == std::string::npos ? std::string() : argument(what.substr(sp + 1));
    if ((verb != "shot" && verb != "dump" && verb != "ans") || line.path.empty())
      return fail("expected at-exit shot|dump|ans FILE");
    line.op = verb == "shot" ? ScriptOp::AtExitShot : verb == "dump" ? ScriptOp::AtExitDump : ScriptOp::AtExitAns;
  } else {
    return fail("unknown command");
  }
  // Only a line that parsed fully is appended.
  lines->push_back(std::move(line));
  return true;
}

bool ParseScript(const char* data, size_t size, std::vector<ScriptLine>* lines, std::string* error) {
  int number = 0;
  size_t pos = 0;
  while (pos < size) {
    const void* nl = std::memchr(data + pos, '\n', size - pos);
    // A last line without a line feed is still parsed, and a final line feed ends the loop without
    // parsing an extra empty line.
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
    ++number;
    if (!ParseScriptLine(std::string(data + pos, end - pos), number, lines, error)) return false;
    pos = end + 1;
  }
  return true;
}
