// The in-process tests of the toolkit and of applicant draw with applicant's 8x8 variant.
#include "font_text.h"

const FontVariant ProgramFont = kMenuFont;
