// The console and the line editor under random codes: the input is a program of
// operations (cursor moves, character and string output of any code, colours, clearing,
// line input and EditField with keys of any value, Ctrl+Break). After each the cursor
// must be on the screen with the hardware cursor on it; a line read must be what the
// keys make of it and never longer than 126; an edited field must hold what the keys
// typed and nothing past them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app_record.h"
#include "bios_keyboard.h"
#include "dos_console.h"
#include "dos_runtime.h"
#include "field_editor.h"
#include "test_host.h"
#include "keyboard_layout.h"
#include "vga.h"

namespace {

TestHost host;

[[noreturn]] void Fail(const char* what, long long detail) {
  std::fprintf(stderr, "console: %s (%lld)\n", what, detail);
  std::abort();
}

void CheckCursor() {
  int x = WhereX(), y = WhereY();
  if (x < 1 || x > 80 || y < 1 || y > 25) Fail("cursor off the screen", y * 100 + x);
  if (Vga.cursorOffset != (y - 1) * 80 + x - 1) Fail("hardware cursor elsewhere", Vga.cursorOffset);
}

// Keys of any value: a character with any scan code, or an extended key (character 0).
std::vector<KeyStroke> Keys(FuzzedDataProvider& in) {
  std::vector<KeyStroke> keys(in.ConsumeIntegralInRange<size_t>(0, 300));
  for (KeyStroke& k : keys) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: k = KeyForCharacter(in.ConsumeIntegral<uint8_t>()); break;
      case 1: k = MakeKey(in.ConsumeIntegral<uint8_t>(), 0); break;
      case 2: k = MakeKey(in.ConsumeBool() ? scan::kPgUp : scan::kPgDn, 0); break;
      default: k = in.ConsumeIntegral<uint16_t>(); break;
    }
  }
  return keys;
}

// The codes ReadKey hands out for these keys: the character, or 0 and the scan code.
std::vector<uint8_t> Codes(const std::vector<KeyStroke>& keys) {
  std::vector<uint8_t> codes;
  for (KeyStroke k : keys) {
    codes.push_back(KeyChar(k));
    if (KeyChar(k) == 0) codes.push_back(KeyScan(k));
  }
  return codes;
}

void Queue(const std::vector<KeyStroke>& keys) { host.keys.assign(keys.begin(), keys.end()); }

// Whatever a cut-short operation left behind must not reach the next one.
void DropKeys() {
  host.keys.clear();
  while (KeyPressed()) ReadKey();
}

void LineInput(FuzzedDataProvider& in) {
  std::vector<KeyStroke> keys = Keys(in);
  keys.push_back(MakeKey(scan::kEnter, 13));
  // The line the keys make: Backspace takes one back, Escape all, Enter ends, extended
  // keys and other control codes do nothing, and only 126 characters are taken.
  std::vector<uint8_t> codes = Codes(keys), line;
  for (size_t i = 0; i < codes.size(); ++i) {
    uint8_t c = codes[i];
    if (c == 0) {
      ++i;
    } else if (c == 13) {
      break;
    } else if (c == 8) {
      if (!line.empty()) line.pop_back();
    } else if (c == 27) {
      line.clear();
    } else if (c >= 32 && line.size() < 126) {
      line.push_back(c);
    }
  }
  Queue(keys);
  PascalString got = ReadLine();
  if (got.length > 126) Fail("line longer than 126", got.length);
  if (got.length != line.size() || (!line.empty() && std::memcmp(got.chars, line.data(), line.size()) != 0))
    Fail("line differs from the keys", got.length);
  DropKeys();
}

void EditInput(FuzzedDataProvider& in) {
  AppField field;
  in.ConsumeData(field.chars, sizeof field.chars);
  const AppField before = field;
  const int16_t width = in.ConsumeIntegralInRange<int16_t>(-2, 90);
  std::vector<KeyStroke> keys = Keys(in);
  if (in.ConsumeBool()) keys.push_back(MakeKey(scan::kEnter, 13));

  // The editor's key table: the answer, how it ended, and whether the keys ran out.
  const int room = width > 80 ? 80 : width;
  std::vector<uint8_t> codes = Codes(keys), text;
  bool abort = false, pageUp = false, pageDown = false, ended = false;
  for (size_t i = 0; i < codes.size() && !ended; ++i) {
    uint8_t c = codes[i];
    if (c == 27) {
      abort = ended = true;
    } else if (c == 13) {
      ended = true;
    } else if (c == 8) {
      if (!text.empty()) text.pop_back();
    } else if (c == 0) {
      // An extended key with its second code: PgUp and PgDn end the answer with a zero
      // while there is room; any other does nothing.
      if (++i == codes.size()) break;
      if (static_cast<int>(text.size()) >= room) continue;
      pageDown = codes[i] == 0x51;
      pageUp = codes[i] == 0x49;
      ended = pageUp || pageDown;
      if (ended) text.push_back(0);
    } else if (static_cast<int>(text.size()) < room) {
      text.push_back(c);
    }
  }
  AppField expected = before;
  if (ended && !abort && !text.empty()) {
    std::memcpy(expected.chars, text.data(), text.size());
    // Enter ends the answer with a zero after it, so no older tail follows.
    if (!pageUp && !pageDown && text.size() < sizeof expected.chars) expected.chars[text.size()] = 0;
  }

  Queue(keys);
  int status = 0;
  try {
    EditField(&field, width);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  if (status != (ended ? 0 : TestHost::kKeysRanOut)) Fail("editor ended otherwise", status);
  if (std::memcmp(field.chars, expected.chars, sizeof field.chars) != 0) Fail("field differs from the keys", width);
  if (ended && (EditAbort != abort || EditPageUp != pageUp || EditPageDown != pageDown))
    Fail("flags differ", EditAbort * 100 + EditPageUp * 10 + EditPageDown);
  if (EditAbort + EditPageUp + EditPageDown > 1) Fail("more than one flag", EditAbort + EditPageUp + EditPageDown);
  DropKeys();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  host.Start();
  ConsoleInit();
  int operations = 0;
  while (in.remaining_bytes() > 0 && ++operations <= 64) {
    switch (in.ConsumeIntegralInRange(0, 8)) {
      case 0: {
        int column = in.ConsumeIntegralInRange(-3, 84), row = in.ConsumeIntegralInRange(-3, 29);
        int oldX = WhereX(), oldY = WhereY();
        GotoXY(column, row);
        bool inside = column >= 1 && column <= 80 && row >= 1 && row <= 25;
        if (WhereX() != (inside ? column : oldX) || WhereY() != (inside ? row : oldY)) Fail("GotoXY", column);
        break;
      }
      case 1: {
        uint8_t c = in.ConsumeIntegral<uint8_t>();
        int x = WhereX(), y = WhereY();
        WriteChar(c);
        if (c != 7 && c != 8 && c != 10 && c != 13) {
          const uint8_t* cell = Vga.text + ((y - 1) * 80 + x - 1) * 2;
          // A glyph on the last cell scrolls the screen: it is then one row up.
          if (x == 80 && y == 25) cell -= 160;
          if (cell[0] != c || cell[1] != TextAttribute()) Fail("glyph not written", c);
        }
        break;
      }
      case 2: {
        PascalString s{};
        s.length = in.ConsumeIntegral<uint8_t>();
        in.ConsumeData(s.chars, s.length);
        WriteString(s);
        break;
      }
      case 3: TextColor(in.ConsumeIntegral<uint8_t>()); break;
      case 4: TextBackground(in.ConsumeIntegral<uint8_t>()); break;
      case 5: ClearScreen(); break;
      case 6: LineInput(in); break;
      case 7: EditInput(in); break;
      case 8: {
        KeyboardBreak();
        int status = 0;
        try {
          WriteChar(in.ConsumeIntegral<uint8_t>());
        } catch (const ProgramExit& e) {
          status = e.status;
        }
        if (status != 255) Fail("Ctrl+Break did not end the program", status);
        DropKeys();
        break;
      }
    }
    CheckCursor();
  }
  return 0;
}
