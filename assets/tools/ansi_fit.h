// The converter's third step, the fit checks: whether a painting can become a screen for
// the rows it is meant for, in the run-length form's limits.
#pragma once
#include <vector>

#include "ansi_diagnostic.h"
#include "ansi_paint.h"

namespace ansi {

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

}  // namespace ansi
