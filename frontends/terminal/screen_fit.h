// How the PC's 80x25 text screen fits the caller's terminal. A terminal of 80 columns
// or more gets the whole screen when it has 25 rows; with 24 rows (the default of most
// terminal windows and SSH clients) it gets 24 of the 25, the window moved by one row so
// that the cursor's row is always on it (the screens leave row 1 or row 25 empty, and
// the window hides an empty one where it can). A smaller terminal gets a message,
// wrapped to its size, until it is made larger.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kPcColumns = 80, kPcRows = 25;

enum class ScreenFit { Whole, ShortByOne, TooSmall };

ScreenFit FitOf(int columns, int rows);

// The first of the PC's rows (0-based, 0 or 1) a 24-row terminal shows, after `top`,
// for the text page `text` (80x25 cells of character and attribute) and the cursor on
// `cursorRow` (0-based; -1 when it is hidden): the cursor's row is always shown, moving
// the window by one row when the cursor goes to the other end; else the window hides
// row 25 when it is empty, or else row 1 when that one is, and otherwise stays.
int ChooseTopRow(int top, const uint8_t* text, int cursorRow);

// Whether a row of the text page shows nothing: blanks on black.
bool RowIsEmpty(const uint8_t* text, int row);

// The lines telling the user the terminal is too small, wrapped at blanks to `columns`
// and cut to `rows` lines (a word longer than the width is cut too).
std::vector<std::string> TooSmallMessage(const std::string& name, int columns, int rows);

// The note a 24-row terminal gets once: what it sees is 24 of 25 rows.
std::string ShortScreenNote(const std::string& name);
