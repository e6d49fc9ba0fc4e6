#include "cell_painter.h"

#include <algorithm>
#include <cstdio>

#include "cp437.h"

const uint32_t kPcColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int NearestPcColour(uint32_t rgb, int count) {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // A grey stays a grey: by distance alone a dark grey would turn brown.
  const bool grey = std::max({r, g, b}) - std::min({r, g, b}) < 24;
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    if (grey && i != 0 && i != 7 && i != 8 && i != 15) continue;
    int dr = r - static_cast<int>((kPcColours[i] >> 16) & 0xFF);
    int dg = g - static_cast<int>((kPcColours[i] >> 8) & 0xFF);
    int db = b - static_cast<int>(kPcColours[i] & 0xFF);
    // Weighted as the eye sees differences: green most, blue least.
    long d = 3L * dr * dr + 4L * dg * dg + 2L * db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

namespace {

// ANSI colour numbers run black, red, green, yellow, blue, magenta, cyan, white; the
// PC's run black, blue, green, cyan, red, magenta, brown, grey.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Characters whose foreground shows nowhere, and whose background shows nowhere.
bool Blank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }
bool Solid(uint8_t ch) { return ch == 219; }

void AppendNumber(std::string* out, int n) {
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  out->append(buf, static_cast<size_t>(len));
}

// A 24-bit colour, foreground (lead 38) or background (48). Black and white have shorter
// names in the 256-colour palette, whose cube every such terminal shows alike.
void AppendRgb(std::string* out, const char* lead, uint32_t rgb) {
  if (rgb == 0 || rgb == 0xFFFFFF) {
    out->append(lead, 2);
    out->append(rgb == 0 ? ";5;16" : ";5;231");
    return;
  }
  out->append(lead);
  AppendNumber(out, static_cast<int>((rgb >> 16) & 0xFF));
  out->push_back(';');
  AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
  out->push_back(';');
  AppendNumber(out, static_cast<int>(rgb & 0xFF));
}

// A control sequence "CSI n X", with n left out when it is 1.
void AppendCsi(std::string* out, int n, char final) {
  out->append("\x1b[");
  if (n != 1) AppendNumber(out, n);
  out->push_back(final);
}

}  // namespace

void CellPainter::SetStyle(PaintStyle style) {
  style_ = style;
  Forget();
}

void CellPainter::Forget() {
  std::fill(known_.begin(), known_.end(), false);
  column_ = row_ = -1;
  coloursKnown_ = false;
  cursorShown_ = -1;
}

void CellPainter::HandOver() { Forget(); }

void CellPainter::AssumeBlank(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  shown_.assign(static_cast<size_t>(columns * rows), TermCell{});
  known_.assign(static_cast<size_t>(columns * rows), true);
  column_ = row_ = -1;
  coloursKnown_ = false;
  cursorShown_ = -1;
}

void CellPainter::ScrollOne(bool up, std::string* out) {
  if (rows_ < 2) return;
  const size_t width = static_cast<size_t>(columns_), last = static_cast<size_t>(rows_ - 1) * width;
  if (up) {
    MoveTo(0, rows_ - 1, out);
    out->push_back('\n');
    std::move(shown_.begin() + static_cast<long>(width), shown_.end(), shown_.begin());
    std::move(known_.begin() + static_cast<long>(width), known_.end(), known_.begin());
    std::fill(known_.begin() + static_cast<long>(last), known_.end(), false);
  } else {
    MoveTo(0, 0, out);
    out->append("\x1bM");
    std::move_backward(shown_.begin(), shown_.begin() + static_cast<long>(last), shown_.end());
    std::move_backward(known_.begin(), known_.begin() + static_cast<long>(last), known_.end());
    std::fill(known_.begin(), known_.begin() + static_cast<long>(width), false);
  }
}

void CellPainter::PutChar(uint8_t ch, std::string* out) {
  if (style_.utf8) {
    char buf[4];
    out->append(buf, Cp437GlyphToUtf8(ch, buf));
    return;
  }
  // Raw code page 437: the control codes would act, so they show as a space (the
  // blank 0) or a small square.
  if (ch == 0) ch = ' ';
  else if (ch < 0x20 || ch == 0x7F) ch = 0xFE;
  out->push_back(static_cast<char>(ch));
}

void CellPainter::SetColours(const TermCell& cell, std::string* out) {
  const bool careFg = !Blank(cell.ch), careBg = !Solid(cell.ch);
  uint32_t fg = cell.fg & 0xFFFFFF, bg = cell.bg & 0xFFFFFF;
  int fgIndex = 0, bgIndex = 0;
  if (!style_.trueColour) {
    fgIndex = NearestPcColour(fg, 16);
    bgIndex = NearestPcColour(bg, 8);
    fg = kPcColours[fgIndex];
    bg = kPcColours[bgIndex];
  }
  const bool bold = !style_.trueColour && fgIndex >= 8;
  const bool curBold = !style_.trueColour && fgKnown_ && NearestPcColour(colours_.fg, 16) >= 8;

  bool fgOk = !careFg || (fgKnown_ && (colours_.fg & 0xFFFFFF) == fg);
  bool bgOk = !careBg || (bgKnown_ && (colours_.bg & 0xFFFFFF) == bg);
  bool blinkOk = coloursKnown_ && colours_.blink == cell.blink;
  // In 16 colours bright foregrounds are bold; a reset is the one sure way back (ANSI-BBS
  // terminals know no "bold off"), and so it is for blink.
  bool reset = !coloursKnown_ || (colours_.blink && !cell.blink) || (careFg && !fgOk && curBold && !bold);
  if (fgOk && bgOk && blinkOk && !reset) return;

  std::string params;
  auto add = [&](const std::string& p) {
    if (!params.empty()) params.push_back(';');
    params += p;
  };
  if (reset) {
    add("0");
    coloursKnown_ = true;
    colours_.blink = false;
    fgKnown_ = bgKnown_ = false;
    fgOk = !careFg;
    bgOk = !careBg;
  }
  if (cell.blink && !colours_.blink) {
    add("5");
    colours_.blink = true;
  }
  if (!fgOk) {
    std::string p;
    if (style_.trueColour) {
      AppendRgb(&p, "38;2;", fg);
    } else {
      if (bold && !(fgKnown_ && curBold && !reset)) p = "1;";
      AppendNumber(&p, 30 + kAnsiOfPc[fgIndex & 7]);
    }
    add(p);
    colours_.fg = fg;
    fgKnown_ = true;
  }
  if (!bgOk) {
    std::string p;
    if (style_.trueColour) AppendRgb(&p, "48;2;", bg);
    else AppendNumber(&p, 40 + kAnsiOfPc[bgIndex & 7]);
    add(p);
    colours_.bg = bg;
    bgKnown_ = true;
  }
  out->append("\x1b[");
  out->append(params);
  out->push_back('m');
}

void CellPainter::MoveTo(int column, int row, std::string* out) {
  if (row_ == row && column_ == column) return;
  std::string best;
  // Absolute: always possible.
  best = "\x1b[";
  if (row > 0 || column > 0) AppendNumber(&best, row + 1);
  if (column > 0) {
    best.push_back(';');
    AppendNumber(&best, column + 1);
  }
  best.push_back('H');

  auto consider = [&best](const std::string& s) {
    if (s.size() < best.size()) best = s;
  };
  if (row_ >= 0) {
    // From the start of a row at or above: CR and line feeds, then forward.
    if (row >= row_ && row - row_ <= 3) {
      std::string s = "\r";
      s.append(static_cast<size_t>(row - row_), '\n');
      if (column > 0) AppendCsi(&s, column, 'C');
      consider(s);
    }
    if (row == row_ && column_ >= 0) {
      std::string s;
      if (column > column_) AppendCsi(&s, column - column_, 'C');
      else AppendCsi(&s, column_ - column, 'D');
      consider(s);
      // Rewriting a few cells already shown can be shorter than a move over them.
      if (column > column_ && column - column_ <= 3) {
        std::string w;
        bool ok = true;
        for (int c = column_; c < column && ok; ++c) {
          size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
          const TermCell& t = shown_[i];
          ok = known_[i] && coloursKnown_ && t.blink == colours_.blink &&
               (Blank(t.ch) || (fgKnown_ && ((t.fg ^ colours_.fg) & 0xFFFFFF) == 0)) &&
               (Solid(t.ch) || (bgKnown_ && ((t.bg ^ colours_.bg) & 0xFFFFFF) == 0));
          if (ok) PutChar(t.ch, &w);
        }
        if (ok) consider(w);
      }
    }
  }
  out->append(best);
  row_ = row;
  column_ = column;
}

bool CellPainter::Paint(const TermCell* cells, int columns, int rows, int cursorColumn, int cursorRow,
                        bool cursorShown, size_t budget, std::string* out) {
  if (columns != columns_ || rows != rows_) {
    columns_ = columns;
    rows_ = rows;
    shown_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), TermCell{});
    known_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), false);
    column_ = row_ = -1;
  }
  const size_t start = out->size();
  bool complete = true;
  // The cursor's row first: on a slow link what was just typed shows before the rest.
  const int firstRow = cursorRow >= 0 && cursorRow < rows ? cursorRow : 0;
  for (int n = 0; n < rows && complete; ++n) {
    int row = n == 0 ? firstRow : (n <= firstRow ? n - 1 : n);
    for (int column = 0; column < columns; ++column) {
      size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
      const TermCell& cell = cells[i];
      if (known_[i] && shown_[i] == cell) continue;
      if (out->size() - start >= budget) {
        complete = false;
        break;
      }
      MoveTo(column, row, out);
      SetColours(cell, out);
      PutChar(cell.ch, out);
      shown_[i] = cell;
      known_[i] = true;
      // After the last column the terminal either waits to wrap or has wrapped.
      column_ = column + 1 < columns ? column + 1 : -1;
    }
  }
  bool inside = cursorColumn >= 0 && cursorColumn < columns && cursorRow >= 0 && cursorRow < rows;
  if (inside) MoveTo(cursorColumn, cursorRow, out);
  int shown = cursorShown && inside ? 1 : 0;
  if (shown != cursorShown_) {
    out->append(shown ? "\x1b[?25h" : "\x1b[?25l");
    cursorShown_ = shown;
  }
  return complete;
}
