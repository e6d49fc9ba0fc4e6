// Code page 437, the PC's character set, against Unicode. Bytes below 0x80 are ASCII.
#pragma once
#include <cstddef>
#include <cstdint>

extern const uint16_t Cp437UpperHalf[128];  // generated at build time

// Writes the UTF-8 form of one byte; returns its length (1-3).
size_t Cp437ToUtf8(uint8_t c, char* out);
// The UTF-8 form of the picture the code page draws for a byte: as Cp437ToUtf8, but
// bytes 1-31 and 127 give their pictures (a smiling face to a triangle, a house) instead
// of control characters, and 0 a space. Text written this way never controls a terminal.
size_t Cp437GlyphToUtf8(uint8_t c, char* out);
// The byte for a Unicode code point, or -1 when code page 437 has none. The pictures
// the code page shows for bytes 1-31 and 127 give those bytes.
int Cp437FromUnicode(uint32_t codePoint);
// Decodes one UTF-8 character at *p (advancing it past the character, never past end);
// returns the code point, or 0xFFFD for a malformed sequence.
uint32_t NextUtf8(const char** p, const char* end);
