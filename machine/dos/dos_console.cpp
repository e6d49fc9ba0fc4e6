/*
 * Keeps a text console on the VGA text buffer, with the cursor and attribute held here and counted
 * from 1. Put writes cells and moves the cursor. The public calls check Ctrl+Break, then copy the
 * cursor to BIOS page 0 through SyncCursor. ReadKey and KeyPressed share pendingScan to hand out
 * an extended key over two reads, and ReadLine builds on ReadKey and WriteChar.
 */
#include "dos_console.h"

#include <cstring>

#include "bios_beep.h"
#include "bios_keyboard.h"
#include "bios_video.h"
#include "dos_runtime.h"
#include "host.h"
#include "vga.h"

namespace {

uint8_t textAttribute = 0x07;
int cursorColumn = 1;
int cursorRow = 1;
int pendingScan = -1;  // the second half of an extended key, for the next ReadKey

constexpr int kMaxLine = 126;

void SyncCursor() {
  // BIOS rows and columns count from 0, so 1,1 here is 0,0 there.
  BiosSetCursorPosition(0, static_cast<uint8_t>(cursorRow - 1), static_cast<uint8_t>(cursorColumn - 1));
}

void ScrollUp() {
  // Moves every row but the first up by one; each cell is two bytes, the character and then its
  // attribute.
  std::memmove(Vga.text, Vga.text + kTextColumns * 2, (kTextRows - 1) * kTextColumns * 2);
  uint8_t* last = Vga.text + (kTextRows - 1) * kTextColumns * 2;
  for (uint32_t c = 0; c < kTextColumns; ++c) {
    last[2 * c] = ' ';
    last[2 * c + 1] = textAttribute;
  }
}

void LineFeed() {
  if (cursorRow < static_cast<int>(kTextRows)) {
    ++cursorRow;
  } else {
    ScrollUp();
  }
}

void Put(uint8_t c) {
  switch (c) {
    case 7:
      BiosBell();
      return;
    case 8:
      if (cursorColumn > 1) --cursorColumn;
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      cursorColumn = 1;
      break;
    default: {
      // Cell offset with 80 columns: row 2, column 3 is ((1*80)+2)*2 = 164.
      uint8_t* cell = Vga.text + ((cursorRow - 1) * kTextColumns + (cursorColumn - 1)) * 2;
      cell[0] = c;
      cell[1] = textAttribute;
      // Writing in the last column wraps at once, so the cursor never rests past kTextColumns; on
      // the bottom row this scrolls.
      if (++cursorColumn > static_cast<int>(kTextColumns)) {
        cursorColumn = 1;
        LineFeed();
      }
    }
  }
}

}  // namespace

void ConsoleInit() {
  uint8_t row = 0, column = 0;
  BiosGetCursorPosition(BiosGetVideoState().activePage, &row, &column);
  cursorRow = row + 1;
  cursorColumn = column + 1;
  // Clamped so that a cursor the BIOS holds off screen still indexes a cell inside the buffer.
  if (cursorRow > static_cast<int>(kTextRows)) cursorRow = kTextRows;
  if (cursorColumn > static_cast<int>(kTextColumns)) cursorColumn = kTextColumns;
  // Takes the cell's attribute with bit 7 cleared.
  textAttribute = Vga.text[((cursorRow - 1) * kTextColumns + (cursorColumn - 1)) * 2 + 1] & 0x7F;
  pendingScan = -1;
}

void ConsoleReset() {
  textAttribute = 0x07;
  cursorColumn = 1;
  cursorRow = 1;
  pendingScan = -1;
}

void ClearScreen() {
  for (uint32_t i = 0; i < kTextPageSize; i += 2) {
    Vga.text[i] = ' ';
    Vga.text[i + 1] = textAttribute;
  }
  cursorColumn = 1;
  cursorRow = 1;
  SyncCursor();
}

void GotoXY(int column, int row) {
  if (column < 1 || column > static_cast<int>(kTextColumns) || row < 1 || row > static_cast<int>(kTextRows))
    return;
  cursorColumn = column;
  cursorRow = row;
  SyncCursor();
}

int WhereX() { return cursorColumn; }
int WhereY() { return cursorRow; }

// Keeps background bits 4-6 and takes bits 0-3 and 7 from colour.
void TextColor(uint8_t colour) { textAttribute = static_cast<uint8_t>((textAttribute & 0x70) | (colour & 0x8F)); }
void TextBackground(uint8_t colour) {
  textAttribute = static_cast<uint8_t>((textAttribute & 0x8F) | ((colour & 0x07) << 4));
}
uint8_t TextAttribute() { return textAttribute; }
void SetTextAttribute(uint8_t attribute) { textAttribute = attribute; }

void WriteChar(uint8_t c) {
  CheckBreak();
  Put(c);
  SyncCursor();
}

void WriteString(const PascalString& s) {
  for (int i = 0; i < s.length; ++i) WriteChar(s.chars[i]);
}

void ConsoleWriteRaw(const char* text) {
  if (Vga.mode != VideoMode::Text80x25) return;  // DOS would scribble on the graphics screen; not modelled
  for (; *text; ++text) Put(static_cast<uint8_t>(*text));
  SyncCursor();
}

uint8_t ReadKey() {
  CheckBreak();
  if (pendingScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(pendingScan);
    pendingScan = -1;
    return scan;
  }
  KeyStroke k = BiosReadKey();
  CheckBreak();
  // A character of 0 marks an extended key; its scan code is kept for the next call.
  if (KeyChar(k) == 0) pendingScan = KeyScan(k);
  return KeyChar(k);
}

bool KeyPressed() {
  if (pendingScan >= 0) return true;
  return BiosCheckKey(nullptr);
}

namespace {
// Takes the last character back off the line and off the screen.
void RubOut(PascalString* line) {
  --line->length;
  WriteChar(8);
  WriteChar(' ');
  WriteChar(8);
}
}  // namespace

PascalString ReadLine() {
  PascalString line{};
  for (;;) {
    uint8_t c = ReadKey();
    if (c == 0) {
      // Reads and drops the scan code the 0 announced, so it is not taken as a typed character.
      ReadKey();  // extended keys do nothing in line input
      continue;
    }
    if (c == 13) {
      WriteChar(13);
      WriteChar(10);
      return line;
    }
    if (c == 8) {
      if (line.length > 0) RubOut(&line);
      continue;
    }
    if (c == 27) {
      while (line.length > 0) RubOut(&line);
      continue;
    }
    // Other control codes are ignored; bytes 127 and above are taken.
    if (c < 32) continue;
    // Once kMaxLine characters are held, further characters are dropped without echo, while Enter,
    // Backspace and Escape still act.
    if (line.length < kMaxLine) {
      line.chars[line.length++] = c;
      WriteChar(c);
    }
  }
}
