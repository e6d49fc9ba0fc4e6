// The converter's second step, the ANSI interpreter: it plays the art onto an unbounded
// canvas the way an ANSI viewer would, remembering which cells were written and from
// which input line. Also what of a painted cell's attribute shows on the screen, which
// the later steps go by.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "ansi_diagnostic.h"
#include "ansi_sauce.h"

namespace ansi {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kMaxCanvasRows = 1000;    // rows past this are dropped (and reported)
constexpr int kMaxCanvasWidth = 1000;   // a wider SAUCE width is clamped to this

struct PaintedCell {
  uint8_t ch = 0;
  uint8_t attr = 0;          // text-mode attribute: bits 0-3 fg, 4-6 bg, 7 blink
  bool written = false;
  bool brightBackground = false;  // iCE colour background 8-15, which attr cannot hold
  int line = 0;              // input line of the last write
};

struct Painting {
  int width = kScreenColumns;  // the wrap column: the SAUCE width, else 80
  int rows = 0;                // one past the lowest row that was ever written
  Sauce sauce;
  std::vector<PaintedCell> cells;  // row-major, `width` cells a row, `rows` rows
  std::vector<Diagnostic> diagnostics;  // warnings about sequences that were ignored

  // Row and column counted from 1; cells outside the canvas read as unwritten.
  PaintedCell At(int row, int column) const;
  // Last written column of a row (counted from 1), 0 for an empty row.
  int RowLength(int row) const;
};

// Plays an ANSI file. Never fails: what it cannot use it skips and notes.
Painting PaintAnsi(std::span<const uint8_t> file);

constexpr uint8_t kFullBlock = 219;

// The attribute bits that show for a glyph: a blank shows only its background, a full
// block only its foreground (and no blink), anything else all of it.
inline uint8_t VisibleMask(uint8_t ch, uint8_t attr) {
  if (ch == 0 || ch == 32 || ch == 255) return 0x70;    // background only; blink hides nothing
  if (ch == kFullBlock && !(attr & 0x80)) return 0x8F;  // foreground (and no blink)
  return 0xFF;
}

// Whether a decoded cell shows the same as the painted one: the character must match,
// and of the attribute only what the glyph lets show.
inline bool LooksSame(uint8_t ch, uint8_t attr, uint8_t paintedCh, uint8_t paintedAttr) {
  return ch == paintedCh && ((attr ^ paintedAttr) & VisibleMask(paintedCh, paintedAttr)) == 0;
}

}  // namespace ansi
