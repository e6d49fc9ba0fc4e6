/*
 * Returns the palette and font state to their program-start values.
 */
#include "display_toolkit.h"

#include "font_text.h"
#include "palette.h"

void ResetDisplayToolkit() {
  PaletteReset();
  FontTextReset();
}
