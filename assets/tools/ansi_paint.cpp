/*
 * Interprets an ANSI byte stream the way a viewer would, writing characters into a Painting that
 * grows downward as rows are touched. PaintAnsi reads the SAUCE record first, because it fixes the
 * wrap width, the iCE-colour flag and where the art ends. It then hands only the art bytes to a
 * Painter. The Painter keeps the cursor, the current SGR state and the input line: plain bytes go
 * through Put, while ESC[ sequences are parsed in Escape and dispatched in Control. Problems
 * become warnings, each noted once per line and message, except writes past the canvas depth,
 * which give one error.
 */
#include "ansi_paint.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace ansi {

namespace {

constexpr uint8_t kEsc = 0x1B;
// Each parameter is capped at this while its digits are read, so long digit strings cannot
// overflow an int.
constexpr int kMaxParam = 9999;
// SGR numbers colours red-green-blue from bit 0 up; the text attribute blue-green-red.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Plays the art onto the canvas.
class Painter {
 public:
  Painter(Painting* out, bool ice) : p_(out), ice_(ice) {}

  // Carriage return only goes back to column 0. Line feed moves down a row, returns to column 0
  // and counts the next input line, so diagnostics carry the line of the byte that caused them.
  void Run(std::span<const uint8_t> art) {
    size_t i = 0;
    while (i < art.size()) {
      uint8_t b = art[i];
      if (b == kEsc) {
        i = Escape(art, i);
        continue;
      }
      ++i;
      if (b == '\r') {
        col_ = 0;
        pendingWrap_ = false;
      } else if (b == '\n') {
        MoveRow(row_ + 1);
        col_ = 0;
        ++line_;
      } else {
        Put(b);
      }
    }
  }

 private:
  Painting* p_;
  bool ice_;
  int line_ = 1;
  // Row and column count from 0 here, while Painting::At counts from 1.
  int row_ = 0, col_ = 0;
  bool pendingWrap_ = false;  // wrote the last column: the next glyph starts the next row
  int savedRow_ = 0, savedCol_ = 0;
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false, fgBright_ = false, bgBright_ = false;
  bool droppedRows_ = false;
  // The (line, message) pairs already reported, so a sequence repeated on one line warns once.
  std::set<std::pair<int, std::string>> noted_;

  void Note(const std::string& message) {
    if (noted_.insert({line_, message}).second)
      p_->diagnostics.push_back({Severity::Warning, line_, message});
  }

  // Rows are clamped to 0..kMaxCanvasRows, so a cursor pushed further down stays at that row and
  // Paint drops its writes.
  void MoveRow(int row) {
    row_ = std::clamp(row, 0, kMaxCanvasRows);
    pendingWrap_ = false;
  }
  // Columns are clamped into the canvas width, so cursor moves never wrap.
  void MoveCol(int col) {
    col_ = std::clamp(col, 0, p_->width - 1);
    pendingWrap_ = false;
  }

  // Only ever grows; the new cells are default, unwritten cells.
  void Grow(int rows) {
    if (rows <= p_->rows) return;
    p_->cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(p_->width));
    p_->rows = rows;
  }

  PaintedCell* CellAt(int row, int col) {
    return &p_->cells[static_cast<size_t>(row) * static_cast<size_t>(p_->width) +
                      static_cast<size_t>(col)];
  }

  // Reverse is applied before brightening, so bold brightens the foreground that is shown. With
  // iCE colours, blink means a bright background and never sets bit 7. Example: SGR 5;44 gives
  // attr 0x17 with bright set under iCE, and 0x97 without it.
  void Attribute(uint8_t* attr, bool* bright) const {
    int f = fg_, b = bg_;
    if (reverse_) std::swap(f, b);
    if (bold_ || fgBright_) f |= 8;
    *bright = bgBright_ || (ice_ && blink_);
    bool blinkBit = blink_ && !ice_;
    *attr = static_cast<uint8_t>(f | (b << 4) | (blinkBit ? 0x80 : 0));
  }

  // Rows at or past kMaxCanvasRows are refused, and only the first such write reports, as an error
  // on its input line.
  void Paint(int row, int col, uint8_t ch) {
    if (row >= kMaxCanvasRows) {
      if (!droppedRows_) {
        p_->diagnostics.push_back({Severity::Error, line_,
                                   "writes past row " + std::to_string(kMaxCanvasRows) +
                                       "; the rest of the art is dropped"});
        droppedRows_ = true;
      }
      return;
    }
    Grow(row + 1);
    PaintedCell* c = CellAt(row, col);
    c->ch = ch;
    Attribute(&c->attr, &c->brightBackground);
    c->written = true;
    c->line = line_;
  }

  // Writing the last column does not wrap at once; it sets pendingWrap_, and only the next glyph
  // moves to column 0 of the next row. So with width 80, a glyph in column 79 followed by CR LF
  // continues on the next row, not two rows down.
  void Put(uint8_t ch) {
    if (pendingWrap_) {
      MoveRow(row_ + 1);
      col_ = 0;
    }
    Paint(row_, col_, ch);
    if (col_ == p_->width - 1)
      pendingWrap_ = true;
    else
      ++col_;
  }

  // Erasing returns cells to the empty canvas, except that erasing a line in a
  // coloured background paints it, as ANSI screens use that to fill a row.
  void EraseCells(int row, int from, int to, bool paintBackground) {
    // Clearing rows that were never written does nothing, while painting an erasure grows the
    // canvas through Paint.
    if (row >= p_->rows) {
      if (!paintBackground) return;
    }
    for (int c = from; c <= to; ++c) {
      if (paintBackground) {
        Paint(row, c, ' ');
      } else if (row < p_->rows) {
        *CellAt(row, c) = PaintedCell{};
      }
    }
  }

  // Parameters apply left to right, and an empty list or empty parameter (-1) counts as 0, a full
  // reset. Example: ESC[1;31m sets bold, then red as PC colour 4, giving foreground 4|8 = 12.
  void Sgr(const std::vector<int>& params) {
    std::vector<int> ps = params;
    if (ps.empty()) ps.push_back(0);
    for (size_t k = 0; k < ps.size(); ++k) {
      int v = ps[k] < 0 ? 0 : ps[k];
      if (v == 0) {
        fg_ = 7;
        bg_ = 0;
        bold_ = blink_ = reverse_ = fgBright_ = bgBright_ = false;
      } else if (v == 1) {
        bold_ = true;
      } else if (v == 5 || v == 6) {
        blink_ = true;
      } else if (v == 7) {
        reverse_ = true;
      } else if (v == 21 || v == 22) {
        bold_ = false;
        fgBright_ = false;
      } else if (v == 25) {
        blink_ = false;
      } else if (v == 27) {
        reverse_ = false;
      } else if (v >= 30 && v <= 37) {
        fg_ = kAnsiToPc[v - 30];
        fgBright_ = false;
      } else if (v == 39) {
        fg_ = 7;
        fgBright_ = false;
      } else if (v >= 40 && v <= 47) {
        bg_ = kAnsiToPc[v - 40];
        bgBright_ = false;
      } else if (v == 49) {
        bg_ = 0;
        bgBright_ = false;
      } else if (v >= 90 && v <= 97) {
        fg_ = kAnsiToPc[v - 90];
        fgBright_ = true;
      } else if (v >= 100 && v <= 107) {
        bg_ = kAnsiToPc[v - 100];
        bgBright_ = true;
      } else if (v == 38 || v == 48) {
        Note("extended colour (SGR " + std::to_string(v) + ") ignored");
        // 38;5;n and 38;2;r;g;b: skip the colour's own parameters.
        if (k + 1 < ps.size()) k += (ps[k + 1] == 2) ? 4 : 2;
      } else {
        Note("SGR " + std::to_string(v) + " ignored");
      }
    }
  }

  // A missing or zero count means 1; Param instead keeps an explicit 0 and uses `otherwise` only
  // when the value is missing or empty.
  static int Count(const std::vector<int>& ps, size_t k) {
    return (k < ps.size() && ps[k] > 0) ? ps[k] : 1;
  }
  static int Param(const std::vector<int>& ps, size_t k, int otherwise) {
    return (k < ps.size() && ps[k] >= 0) ? ps[k] : otherwise;
  }

  // Handles the escape at art[i]; returns the index of the first byte after it.
  size_t Escape(std::span<const uint8_t> art, size_t i) {
    // An escape not starting ESC[ is dropped together with the next byte when that byte lies in
    // 0x40-0x5F.
    if (i + 1 >= art.size() || art[i + 1] != '[') {
      Note("escape not followed by '[' ignored");
      size_t next = i + 1;
      if (next < art.size() && art[next] >= 0x40 && art[next] <= 0x5F) ++next;
      return next;
    }
    size_t j = i + 2;
    char marker = 0;
    // The NUL test comes first because strchr would match the terminating NUL of its string.
    if (j < art.size() && art[j] != 0 && std::strchr("<=>?", art[j]) != nullptr) marker = static_cast<char>(art[j++]);
    std::vector<int> params;
    int current = -1;
    bool any = false;
    while (j < art.size()) {
      uint8_t b = art[j];
      if (b >= '0' && b <= '9') {
        // Example: "12;;5H" gives params 12, -1, 5; the empty middle stays -1, so Param and Count
        // fall back to their defaults.
        current = std::min(kMaxParam, (current < 0 ? 0 : current) * 10 + (b - '0'));
        any = true;
        ++j;
      } else if (b == ';') {
        params.push_back(current);
        current = -1;
        any = true;
        ++j;
      } else if (b >= 0x20 && b <= 0x2F) {
        ++j;  // intermediate bytes: none of ours use them
      } else if (b >= 0x40 && b <= 0x7E) {
        // A bare final byte, as in ESC[m, leaves params empty.
        if (any) params.push_back(current);
        Control(static_cast<char>(b), marker, params);
        return j + 1;
      } else {
        break;
      }
    }
    Note("unfinished escape sequence ignored");
    return j;  // the byte that broke the sequence is read again as art
  }

  void Control(char final, char marker, const std::vector<int>& ps) {
    // Every sequence with a private marker is skipped; only finals other than h and l are
    // reported.
    if (marker != 0) {
      if (final != 'h' && final != 'l')
        Note(std::string("private sequence ESC[") + marker + "..." + final + " ignored");
      return;  // mode switches such as ESC[?7h change nothing on the canvas
    }
    switch (final) {
      case 'm': Sgr(ps); break;
      case 'A': MoveRow(row_ - Count(ps, 0)); break;
      case 'B': MoveRow(row_ + Count(ps, 0)); break;
      case 'C': MoveCol(col_ + Count(ps, 0)); break;
      case 'D': MoveCol(col_ - Count(ps, 0)); break;
      case 'E': MoveRow(row_ + Count(ps, 0)); MoveCol(0); break;
      case 'F': MoveRow(row_ - Count(ps, 0)); MoveCol(0); break;
      case 'G': MoveCol(Param(ps, 0, 1) - 1); break;
      case 'd': MoveRow(Param(ps, 0, 1) - 1); break;
      case 'H':
      case 'f':
        // H and f take a 1-based row;column, with 0 treated as 1.
        MoveRow(std::max(1, Param(ps, 0, 1)) - 1);
        MoveCol(std::max(1, Param(ps, 1, 1)) - 1);
        break;
      case 's': savedRow_ = row_; savedCol_ = col_; break;
      // Restores the position saved by s; before any save it is the top-left corner.
      case 'u': MoveRow(savedRow_); MoveCol(savedCol_); break;
      case 'J': {
        int mode = Param(ps, 0, 0);
        if (mode == 2) {
          // Clears every cell but keeps the canvas size, so rows is unchanged.
          for (auto& c : p_->cells) c = PaintedCell{};
          MoveRow(0);
          MoveCol(0);
        } else if (mode == 0) {
          EraseCells(row_, col_, p_->width - 1, false);
          for (int r = row_ + 1; r < p_->rows; ++r) EraseCells(r, 0, p_->width - 1, false);
        } else if (mode == 1) {
          for (int r = 0; r < row_; ++r) EraseCells(r, 0, p_->width - 1, false);
          EraseCells(row_, 0, col_, false);
        }
        break;
      }
      case 'K': {
        int mode = Param(ps, 0, 0);
        // Under a non-black or bright background, erasing paints spaces instead of clearing; with
        // reverse on, the background shown is fg_.
        bool paint = (reverse_ ? fg_ : bg_) != 0 || bgBright_;
        if (mode == 0) EraseCells(row_, col_, p_->width - 1, paint);
        else if (mode == 1) EraseCells(row_, 0, col_, paint);
        else if (mode == 2) EraseCells(row_, 0, p_->width - 1, paint);
        break;
      }
      case 't': Note("24-bit colour sequence ignored"); break;
      default: Note(std::string("unsupported sequence ESC[...") + final + " ignored"); break;
    }
  }
};

}  // namespace

// Converts from 1-based coordinates; reads outside the canvas return a default, unwritten cell.
PaintedCell Painting::At(int row, int column) const {
  if (row < 1 || row > rows || column < 1 || column > width) return PaintedCell{};
  return cells[static_cast<size_t>(row - 1) * static_cast<size_t>(width) +
               static_cast<size_t>(column - 1)];
}

// Scans from the right edge, so cells erased back to the default do not count.
int Painting::RowLength(int row) const {
  for (int c = width; c >= 1; --c)
    if (At(row, c).written) return c;
  return 0;
}

Painting PaintAnsi(std::span<const uint8_t> file) {
  Painting p;
  size_t artLength = 0;
  p.sauce = ReadSauce(file, &artLength);
  // Art whose SAUCE data type is not character art is still played, only with a warning.
  if (p.sauce.present && p.sauce.dataType != 1)
    p.diagnostics.push_back({Severity::Warning, 0, "SAUCE says this is not character art"});
  // A SAUCE width of 0 keeps the 80-column default.
  if (p.sauce.width > 0) p.width = std::min(p.sauce.width, kMaxCanvasWidth);
  Painter painter(&p, p.sauce.iceColours);
  // Only the bytes before the Ctrl-Z, comment block or SAUCE record are played.
  painter.Run(file.first(artLength));
  return p;
}

}  // namespace ansi
