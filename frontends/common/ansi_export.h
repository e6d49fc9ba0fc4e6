// The text page as an ANSI art file (.ans) with a SAUCE record, for the scene's
// viewers and editors: 80 columns by 25 rows, the VGA font with its 9-pixel letter
// spacing in the legacy aspect, attribute bit 7 as blink (no iCE colours).
//
// Every cell is written as a glyph in its colours, its code page 437 byte raw, so that
// ans2crunch reads the file back to the same cells. Rows end by the line wrap after
// column 80; the black cells (character 0, attribute 0) at the end of a row are left
// out. Four bytes cannot stand for a glyph in an ANSI file, since readers take them as
// line ends, the end of the file and the escape: 10, 13, 26 and 27 are written as the
// nearest glyphs that can (8, 14, 16 and 17).
#pragma once
#include <cstdint>
#include <string>

#include "vga.h"

struct AnsiExport {
  std::string bytes;      // the whole file: the art, Ctrl-Z and the SAUCE record
  int replacedCells = 0;  // cells written as a look-alike glyph
};

// `page`: the 4000 bytes of the 80x25 text page. `title` and `date` (CCYYMMDD) go
// into the SAUCE record, cut or padded to their fields.
AnsiExport ExportAnsi(const uint8_t* page, const std::string& title, const std::string& date);

// Writes the VGA's text page to `path`, dated today. False, with a message on standard
// error, when the screen is not in text mode or the file cannot be written.
bool WriteAnsiFile(const std::string& path, const VgaState& vga, const std::string& title);
