// Run-length text screens, the page wipe between form pages, and the end cursor.
#pragma once
#include <cstdint>

// Decodes `length` bytes of a run-length screen into the text page, the first line
// starting at byte `destination`. Only the cells the screen writes change; cells that
// would fall past the 25-row page are dropped.
void DrawCrunchedScreen(const uint8_t* source, uint16_t destination, uint16_t length);

// Slides the whole text page down and out, one row per vertical retrace, 25 steps;
// every cell ends black (character 0, attribute 0).
void ScrollWipe();

// Cursor of the active display page to the 23rd row, second column.
void PlaceEndCursor();
