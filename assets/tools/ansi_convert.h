// ANSI art (.ans) to the run-length text-screen form that DrawCrunchedScreen decodes.
//
// Two steps: PaintAnsi plays the file onto an unbounded canvas the way an ANSI viewer
// would, remembering which cells were written and from which input line; EncodeCrunched
// turns the painted rows from a destination row on into the shortest code sequence it can
// find. ConvertAnsi runs both, adds the diagnostics for what does not fit the screen or
// the format, and decodes its own result once more to make sure it shows the painting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ansi {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kMaxCanvasRows = 1000;    // rows past this are dropped (and reported)
constexpr int kMaxCanvasWidth = 1000;   // a wider SAUCE width is clamped to this

// Run-length codes.
constexpr uint8_t kCodeNewLine = 24;
constexpr uint8_t kCodeSpaceRun = 25;
constexpr uint8_t kCodeCharRun = 26;
constexpr uint8_t kCodeBlink = 27;
constexpr uint8_t kCodeBackground = 16;  // 16-23: background 0-7

// The 128-byte record (and optional comment block) that ANSI editors append after a Ctrl-Z.
struct Sauce {
  bool present = false;
  std::string title, author, group;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  int width = 0;         // TInfo1 of character art; 0 when not given
  int height = 0;        // TInfo2
  bool iceColours = false;  // TFlags bit 0: attribute bit 7 is a bright background, not blink
  int commentLines = 0;
};

// Reads the SAUCE record if the file ends with one. *artLength gets the number of bytes
// that belong to the art itself: up to the first Ctrl-Z, or up to the comment block or
// record when there is no Ctrl-Z.
Sauce ReadSauce(std::span<const uint8_t> file, size_t* artLength);

enum class Severity { Warning, Error };

struct Diagnostic {
  Severity severity;
  int line;  // input line, counted from 1; 0 when the problem belongs to no one line
  std::string message;
};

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

struct ConvertOptions {
  int destRow = 1;   // the screen row the decoder starts on (1 for offset 0, 2 for 160)
  int firstRow = 1;  // rows the screen may write
  int lastRow = kScreenRows;
  // Every written cell keeps its whole attribute, also the parts its glyph does not
  // show (a saved text page read back byte for byte), at the cost of a longer screen.
  bool exactAttributes = false;
};

// The problems that keep a painting from becoming a screen for these options: cells past
// column 80, rows above the destination or outside the allowed range, bright backgrounds,
// and a painting with nothing in it. One diagnostic per input line and kind of problem.
std::vector<Diagnostic> CheckFit(const Painting& painting, const ConvertOptions& options);

// The run-length bytes of the painting's rows destRow..lastRow, columns 1-80, starting
// with attribute 0. Cells skipped inside a row become spaces on black. The result sets
// a foreground before its first cell and ends on a new-line code; it is empty if
// nothing in those rows was written. `exactAttributes`: as in ConvertOptions.
std::vector<uint8_t> EncodeCrunched(const Painting& painting, int destRow, int lastRow,
                                    bool exactAttributes = false);

struct DecodedCell {
  uint8_t ch = 0;
  uint8_t attr = 0;
  bool touched = false;
};

// Decodes bytes onto an 80x25 page from the given row; cells past the page are dropped.
// Returns the number of bytes consumed (less than the length only for a cut-off run).
size_t DecodeCrunched(std::span<const uint8_t> bytes, int destRow,
                      std::vector<DecodedCell>* page);

// Whether a decoded cell shows the same as the painted one: the character must match,
// and of the attribute only what the glyph lets show (a blank shows only its
// background, a full block only its foreground and blink).
bool LooksSame(uint8_t ch, uint8_t attr, uint8_t paintedCh, uint8_t paintedAttr);

struct Conversion {
  Painting painting;
  std::vector<uint8_t> bytes;
  std::vector<Diagnostic> diagnostics;  // painting notes, then fit problems
  bool Failed() const;
};

Conversion ConvertAnsi(std::span<const uint8_t> file, const ConvertOptions& options);

// The C++ source that defines `const CrunchedScreen NAME` over the bytes.
std::string GenerateScreenSource(const std::string& name, std::span<const uint8_t> bytes,
                                 const std::string& sourceName);

std::string FormatDiagnostic(const std::string& fileName, const Diagnostic& d);

}  // namespace ansi
