// boardad draws its lines with the 8x16 glyphs.
#include "font_text.h"

const FontVariant ProgramFont = kAdvertFont;
