#include "picture_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells smaller than xterm's default font (6x13): a picture for them fits every
// common terminal.
constexpr CellPixels kAssumedCell{6, 12};
// BBS terminal programs of the CTerm family draw their fonts in 8x16 cells.
constexpr CellPixels kCtermCell{8, 16};
// A reported cell outside these is not believed.
constexpr int kMinCell = 2, kMaxCellWidth = 64, kMaxCellHeight = 128;

bool Sane(CellPixels c) {
  return c.width >= kMinCell && c.width <= kMaxCellWidth && c.height >= kMinCell && c.height <= kMaxCellHeight;
}

// A factor taken down to a whole one when that loses at most a fifth.
double Sharpen(double factor) {
  const double whole = std::floor(factor);
  return whole >= 1 && whole >= factor * 0.8 ? whole : factor;
}

}  // namespace

CellPixels CellSizeFrom(const TerminalReplies& r, int columns, int rows) {
  CellPixels cell{r.cellWidth, r.cellHeight};
  if (Sane(cell)) return cell;
  if (columns > 0 && rows > 0) {
    CellPixels fromArea{r.areaWidth / columns, r.areaHeight / rows};
    if (r.areaWidth > 0 && r.areaHeight > 0 && Sane(fromArea)) return fromArea;
  }
  return r.ctermVersion >= 0 ? kCtermCell : kAssumedCell;
}

PictureSize FitPicture(CellPixels cell, int columns, int rows) {
  if (!Sane(cell)) cell = kAssumedCell;
  const int areaWidth = std::clamp(columns, 1, 80) * cell.width;
  // The terminal's last row stays free: a picture that reaches it makes the terminal
  // scroll (the cursor goes below the picture), and its top would be lost.
  const int areaHeight = std::clamp(rows - 1, 1, 25) * cell.height;
  double across = static_cast<double>(areaWidth) / 320, down = static_cast<double>(areaHeight) / 200;
  // Not taller than the monitor's 4:3 (a PC pixel is 1.2 times as tall as wide), not
  // wider than square pixels.
  down = std::min(down, across * 1.2);
  across = std::min(across, down);
  across = Sharpen(across);
  down = Sharpen(down);
  PictureSize size;
  size.width = std::clamp(static_cast<int>(std::lround(320 * across)), 1, areaWidth);
  size.height = std::clamp(static_cast<int>(std::lround(200 * down)), 1, areaHeight);
  return size;
}
