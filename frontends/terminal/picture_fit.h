// The size in the terminal's pixels of the 320x200 screen shown as a picture (sixel): it
// fills as much of 80x25 cells as it can (fewer when the terminal has fewer; its last
// row is left free, since a picture that reaches it scrolls the terminal), between
// the 4:3 of the PC's monitor and the 16:10 of its pixels taken square, by whole steps
// where a whole step loses little (sharp pixels), and never beyond the cells. The cell
// size comes from the terminal's answers (XTWINOPS); they are a stranger's numbers and
// are taken only within sane bounds. Without them, a cell smaller than any common
// terminal font is assumed, so that the picture cannot overflow.
#pragma once

#include "terminal_detect.h"

struct CellPixels {
  int width = 0, height = 0;  // 0: unknown
};

// The cell size the replies tell (the cell size itself, else the text area's size over
// the terminal's `columns` x `rows`), or the assumed one.
CellPixels CellSizeFrom(const TerminalReplies& replies, int columns, int rows);

struct PictureSize {
  int width = 640, height = 400;
};

// The picture's size for cells of `cell` on a terminal of `columns` x `rows` cells.
PictureSize FitPicture(CellPixels cell, int columns, int rows);
