// The converter's first step: the SAUCE record that ANSI editors append to a file, and
// where the art itself ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ansi {

// The 128-byte record (and optional comment block) that ANSI editors append after a Ctrl-Z.
struct Sauce {
  bool present = false;
  std::string title, author, group;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  int width = 0;         // TInfo1 of character art; 0 when not given
  int height = 0;        // TInfo2
  bool iceColours = false;  // TFlags bit 0: attribute bit 7 is a bright background, not blink
  int commentLines = 0;
};

// Reads the SAUCE record if the file ends with one. *artLength gets the number of bytes
// that belong to the art itself: up to the first Ctrl-Z, or up to the comment block or
// record when there is no Ctrl-Z.
Sauce ReadSauce(std::span<const uint8_t> file, size_t* artLength);

}  // namespace ansi
