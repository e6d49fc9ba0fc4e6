// The text console of a DOS program: a cursor, a text attribute, character output with
// the control codes a console acts on, key reads and line input. It writes the same
// text buffer the display toolkit writes and keeps the hardware cursor with it.
// Columns and rows count from 1.
#pragma once
#include <cstdint>

#include "pascal_string.h"

// Makes the console ready: takes the cursor from the BIOS and the text attribute from
// the cell under it.
void ConsoleInit();
// The console as before ConsoleInit: cursor at 1,1, light grey on black, no half-read key.
void ConsoleReset();

void ClearScreen();                        // every cell blank in the text attribute; cursor to 1,1
void GotoXY(int column, int row);          // ignored when outside the screen
int WhereX();
int WhereY();
void TextColor(uint8_t colour);            // foreground 0-15; clears blink
void TextBackground(uint8_t colour);       // background 0-7
uint8_t TextAttribute();
void SetTextAttribute(uint8_t attribute);

// Writes one character at the cursor: 7 rings the bell, 8 moves left, 10 moves down,
// 13 goes to column 1; everything else is a glyph. Wraps after column 80 and scrolls
// up at the bottom.
void WriteChar(uint8_t c);
void WriteString(const PascalString& s);
// Plain output without the Ctrl+Break check, for the runtime's own reports.
void ConsoleWriteRaw(const char* text);

// Reads a key: the character, or 0 and then, on the next call, the scan code.
uint8_t ReadKey();
// Whether ReadKey would return without waiting.
bool KeyPressed();

// Reads one line with Backspace, Escape (drops what was typed) and Enter; at most 126
// characters are taken. Echoes at the cursor; Enter moves to the next line.
PascalString ReadLine();
