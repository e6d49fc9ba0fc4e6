// The title menu's screen: the framed picture, the label and the row of kinds.
#pragma once
#include <cstdint>

// The kind highlighted on the title menu; the key loop moves it.
extern uint8_t MenuSelection;
// MenuSelection back to 0, as at start.
void TitleMenuReset();

void DrawSelector();
// The first drawing, labelled "APPLY AS AN :", faded in from black.
void DrawTitleScreen();
// The drawing after a form, labelled "APPLY AS A :".
void RedrawTitleScreen();
