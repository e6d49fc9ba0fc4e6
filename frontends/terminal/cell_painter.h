// Turns a grid of character cells into ANSI output for a terminal, sending only the cells
// that differ from what the terminal shows. The painter keeps its own copy of the
// terminal's screen (every cell it sent, the cursor, the colours in force), so changes
// converge on the right picture even when a paint is cut short by its byte budget on a
// slow link: what is left is sent by the next paint.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One cell: a code page 437 character in two colours (0xRRGGBB; the top byte is ignored).
struct TermCell {
  uint8_t ch = ' ';
  bool blink = false;
  uint32_t fg = 0xAAAAAA;
  uint32_t bg = 0;
  bool operator==(const TermCell& o) const {
    return ch == o.ch && blink == o.blink && ((fg ^ o.fg) & 0xFFFFFF) == 0 && ((bg ^ o.bg) & 0xFFFFFF) == 0;
  }
};

struct PaintStyle {
  bool utf8 = true;        // characters as UTF-8 (the pictures for 1-31 and 127); else raw code page 437
  bool trueColour = true;  // 24-bit colour; else the nearest of the 16 colours (backgrounds of the 8 dark ones)
};

// The 16 colours a 16-colour terminal is taken to show, in the PC's order (the CGA's).
extern const uint32_t kPcColours[16];
// The nearest of the first `count` (8 or 16) PC colours.
int NearestPcColour(uint32_t rgb, int count);

class CellPainter {
 public:
  explicit CellPainter(PaintStyle style = {}) : style_(style) {}
  void SetStyle(PaintStyle style);
  const PaintStyle& style() const { return style_; }

  // Nothing of what the terminal shows is known any more (it was cleared, resized, or
  // a picture was drawn over it): the next paint sends every cell.
  void Forget();

  // Appends to `out` what turns the terminal's top-left `columns` x `rows` cells into
  // `cells` (row by row) and leaves its cursor at (`cursorColumn`, `cursorRow`),
  // counted from 0, shown or hidden. Stops after about `budget` bytes, the cursor's row
  // first; returns true when everything was sent.
  bool Paint(const TermCell* cells, int columns, int rows, int cursorColumn, int cursorRow, bool cursorShown,
             size_t budget, std::string* out);

  // The terminal's top-left `columns` x `rows` cells were just cleared to blanks on
  // black (an erase in black): the painter takes them as shown, so that a screen of few
  // characters (the text tier's words) costs only those.
  void AssumeBlank(int columns, int rows);

  // Scrolls the terminal's whole screen of `rows` rows by one row, up (`up`: the
  // contents move up, a new row at the bottom) or down, where the painter's copy of it
  // already is that size; the new row is unknown. Sequences every terminal since the
  // VT100 knows: a line feed on the last row, a reverse index on the first.
  void ScrollOne(bool up, std::string* out);

  // The cursor as the painter left it, hidden and unchanged: for drawing pictures that
  // are not cells (sixel), which move and colour on their own. Afterwards the cells are
  // unknown (Forget).
  void HandOver();

 private:
  void MoveTo(int column, int row, std::string* out);
  void SetColours(const TermCell& cell, std::string* out);
  void PutChar(uint8_t ch, std::string* out);

  PaintStyle style_;
  int columns_ = 0, rows_ = 0;
  std::vector<TermCell> shown_;
  std::vector<bool> known_;
  // The terminal's cursor; unknown (-1) after a write into the last column, where
  // terminals differ on where it stands.
  int column_ = -1, row_ = -1;
  bool coloursKnown_ = false;  // blink is known (after a reset or a set)
  bool fgKnown_ = false, bgKnown_ = false;
  TermCell colours_;  // the colours and blink in force (ch unused)
  int cursorShown_ = -1;  // -1 unknown
};
