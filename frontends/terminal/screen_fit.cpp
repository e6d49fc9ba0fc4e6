#include "screen_fit.h"

#include <algorithm>

ScreenFit FitOf(int columns, int rows) {
  if (columns < kPcColumns || rows < kPcRows - 1) return ScreenFit::TooSmall;
  return rows < kPcRows ? ScreenFit::ShortByOne : ScreenFit::Whole;
}

bool RowIsEmpty(const uint8_t* text, int row) {
  for (int column = 0; column < kPcColumns; ++column) {
    const uint8_t* cell = text + (row * kPcColumns + column) * 2;
    const bool blank = cell[0] == ' ' || cell[0] == 0 || cell[0] == 255;
    if (!blank || (cell[1] & 0x70) != 0) return false;
  }
  return true;
}

int ChooseTopRow(int top, const uint8_t* text, int cursorRow) {
  if (cursorRow == 0) return 0;
  if (cursorRow == kPcRows - 1) return 1;
  const bool firstEmpty = RowIsEmpty(text, 0), lastEmpty = RowIsEmpty(text, kPcRows - 1);
  // With both empty, the screen from its top, as most programs write it.
  if (lastEmpty) return 0;
  if (firstEmpty) return 1;
  return top;
}

std::vector<std::string> TooSmallMessage(const std::string& name, int columns, int rows) {
  const std::string text = name + ": needs " + std::to_string(kPcColumns) + "x" + std::to_string(kPcRows - 1) +
                           " or larger, the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
                           "; please make it larger";
  std::vector<std::string> lines;
  // The last column is left alone: a character there makes some terminals wrap.
  const size_t width = static_cast<size_t>(std::max(columns - 1, 1));
  size_t at = 0;
  while (at < text.size() && lines.size() < static_cast<size_t>(std::max(rows, 0))) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      // Broken at the last blank that fits; a word longer than the line is cut.
      size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string ShortScreenNote(const std::string& name) {
  return name + ": 24 of the screen's 25 rows shown; the view follows the cursor";
}
