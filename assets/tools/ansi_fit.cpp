/*
 * Checks a painting against the conversion options and returns errors only. Bad options are
 * reported alone and stop the check. Otherwise every written cell is tested, and the problems are
 * merged into one extent of rows, columns and bright colours for each input line and kind. A line
 * that spills over many cells therefore gives one message. The map keeps the messages ordered by
 * line, then by kind.
 */
#include "ansi_fit.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace ansi {

namespace {

std::string RangeText(int lo, int hi) {
  return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
}

}  // namespace

std::vector<Diagnostic> CheckFit(const Painting& painting, const ConvertOptions& o) {
  std::vector<Diagnostic> out;
  auto bad = [&](const std::string& m) { out.push_back({Severity::Error, 0, m}); };
  if (o.destRow < 1 || o.destRow > kScreenRows) bad("destination row must be 1-25");
  if (o.firstRow < 1 || o.lastRow > kScreenRows || o.firstRow > o.lastRow) bad("row range must lie within 1-25");
  // Invalid options make the row tests below meaningless, so nothing else is checked.
  if (!out.empty()) return out;

  enum Kind { kPastColumn, kAboveDest, kOutsideRows, kBright };
  struct Extent {
    int rowLo = std::numeric_limits<int>::max(), rowHi = 0;
    int colLo = std::numeric_limits<int>::max(), colHi = 0;
    std::set<int> colours;
  };
  std::map<std::pair<int, int>, Extent> found;  // (line, kind)
  bool anyInRange = false;
  for (int r = 1; r <= painting.rows; ++r) {
    for (int c = 1; c <= painting.width; ++c) {
      PaintedCell cell = painting.At(r, c);
      if (!cell.written) continue;
      auto note = [&](Kind k) {
        Extent& e = found[{cell.line, k}];
        e.rowLo = std::min(e.rowLo, r);
        e.rowHi = std::max(e.rowHi, r);
        e.colLo = std::min(e.colLo, c);
        e.colHi = std::max(e.colHi, c);
        // The stored colour is the iCE background number, bits 4-6 plus 8, so background bits of 3
        // give colour 11.
        if (k == kBright) e.colours.insert(((cell.attr >> 4) & 7) + 8);
      };
      bool fits = true;
      if (c > kScreenColumns) { note(kPastColumn); fits = false; }
      // A row above the destination is reported only as that, never also as outside the row range;
      // one cell can still be noted under several kinds.
      if (r < o.destRow) { note(kAboveDest); fits = false; }
      else if (r < o.firstRow || r > o.lastRow) { note(kOutsideRows); fits = false; }
      if (cell.brightBackground && cell.ch != kFullBlock) { note(kBright); fits = false; }
      if (fits) anyInRange = true;
    }
  }
  for (const auto& [key, e] : found) {
    std::string m;
    switch (key.second) {
      case kPastColumn:
        m = "row " + RangeText(e.rowLo, e.rowHi) + " reaches column " + std::to_string(e.colHi) +
            ", past column 80";
        break;
      case kAboveDest:
        m = "writes row " + RangeText(e.rowLo, e.rowHi) + ", above the destination row " +
            std::to_string(o.destRow);
        break;
      case kOutsideRows:
        m = "writes row " + RangeText(e.rowLo, e.rowHi) + ", outside rows " +
            RangeText(o.firstRow, o.lastRow);
        break;
      case kBright: {
        m = "bright background (iCE colour";
        for (int col : e.colours) m += " " + std::to_string(col);
        m += ") in row " + RangeText(e.rowLo, e.rowHi) + " cannot be shown: backgrounds are 0-7";
        break;
      }
    }
    out.push_back({Severity::Error, key.first, m});
  }
  // Each written cell either fits or is noted, so this error appears only when no cell was written
  // at all.
  if (!anyInRange && found.empty()) bad("the art writes nothing");
  return out;
}

}  // namespace ansi
