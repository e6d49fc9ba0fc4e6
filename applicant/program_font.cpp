// applicant draws its menu with the BIOS 8x8 characters.
#include "font_text.h"

const FontVariant ProgramFont = kMenuFont;
