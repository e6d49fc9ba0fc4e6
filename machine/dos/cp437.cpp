/*
 * Converts between code page 437 bytes and Unicode. The upper half goes through the generated
 * Cp437UpperHalf table, and bytes 1-31 and 127 through kLowGraphics and kHouse. EncodeUtf8 writes
 * UTF-8 and NextUtf8 reads it.
 */
#include "cp437.h"

namespace {

// Writes 1-3 bytes, which covers every value a uint16_t table can hold. For example, 0x263A
// becomes E2 98 BA.
size_t EncodeUtf8(uint32_t u, char* out) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (u >> 12));
  out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (u & 0x3F));
  return 3;
}

// The pictures code page 437 draws for the control codes 1-31 and 127 (the C library's
// converter gives those bytes as controls); a character typed from these (§ and ¶ are
// on many keyboards) is that byte.
constexpr uint16_t kLowGraphics[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr uint16_t kHouse = 0x2302;  // 127

}  // namespace

size_t Cp437ToUtf8(uint8_t c, char* out) { return EncodeUtf8(c < 0x80 ? c : Cp437UpperHalf[c - 0x80], out); }

size_t Cp437GlyphToUtf8(uint8_t c, char* out) {
  // Byte 0 has no picture (its table entry is 0), so it shows as a space.
  if (c == 0) return EncodeUtf8(' ', out);
  if (c < 32) return EncodeUtf8(kLowGraphics[c], out);
  if (c == 0x7F) return EncodeUtf8(kHouse, out);
  return Cp437ToUtf8(c, out);
}

int Cp437FromUnicode(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (int i = 0; i < 128; ++i)
    if (Cp437UpperHalf[i] == codePoint) return 0x80 + i;
  // Starts at 1: entry 0 holds 0, and code point 0 was already returned as byte 0 above.
  for (int i = 1; i < 32; ++i)
    if (kLowGraphics[i] == codePoint) return i;
  if (codePoint == kHouse) return 0x7F;
  return -1;
}

uint32_t NextUtf8(const char** p, const char* end) {
  const auto* s = reinterpret_cast<const unsigned char*>(*p);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  unsigned char c = *s++;
  uint32_t cp;
  int more;
  if (c < 0x80) {
    *p = reinterpret_cast<const char*>(s);
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    more = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    more = 2;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    more = 3;
  } else {
    *p = reinterpret_cast<const char*>(s);
    return 0xFFFD;
  }
  // Each continuation byte adds six bits: E2 98 BA gives 2, then 2<<6|0x18 = 0x98, then
  // 0x98<<6|0x3A = 0x263A. A missing or wrong continuation byte is not consumed, so the next call
  // reads it as the start of a character.
  for (int i = 0; i < more; ++i) {
    if (s == e || (*s & 0xC0) != 0x80) {
      *p = reinterpret_cast<const char*>(s);
      return 0xFFFD;
    }
    cp = cp << 6 | (*s++ & 0x3F);
  }
  *p = reinterpret_cast<const char*>(s);
  return cp;
}
