// The 256-colour screen as character cells over the whole terminal: two pixels a cell
// with the upper half block (foreground above, background below), each the average of
// the screen's pixels it covers; in 16 colours the nearest of them, with the lower
// half block or a full block where that keeps the background one of the 8 dark
// colours. Text found drawn in the ROM fonts is put over the blocks as characters, so
// that menus and captions stay readable.
#pragma once
#include <vector>

#include "cell_painter.h"
#include "rom_text_finder.h"
#include "vga.h"

// `columns` x `rows` cells of the picture in `vga` (mode 13h).
void BlockCells(const VgaState& vga, int columns, int rows, bool sixteen, std::vector<TermCell>* cells);
// Puts the glyphs found over the cells: each glyph's cells take its background, and the
// cell under the left half of the glyph its character in the glyph's colour.
void OverlayText(const VgaState& vga, const std::vector<FoundGlyph>& glyphs, int columns, int rows, bool sixteen,
                 std::vector<TermCell>* cells);
// The words alone, for the text tier: every background black, a letter too dark to be
// seen on it in grey.
void WordsOnBlack(std::vector<TermCell>* cells);
