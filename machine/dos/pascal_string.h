// Length-prefixed strings of up to 255 code page 437 characters: a length byte, then
// the characters, as every text literal and text argument of the programs is held.
#pragma once
#include <cstdint>
#include <cstring>

struct PascalString {
  uint8_t length;
  uint8_t chars[255];

  bool operator==(const PascalString& other) const {
    return length == other.length && std::memcmp(chars, other.chars, length) == 0;
  }
};

// A string from an ASCII literal, at compile time where the caller wants it.
template <size_t N>
constexpr PascalString Pstr(const char (&text)[N]) {
  static_assert(N - 1 <= 255, "a length-prefixed string holds at most 255 characters");
  PascalString s{};
  s.length = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) s.chars[i] = static_cast<uint8_t>(text[i]);
  return s;
}
