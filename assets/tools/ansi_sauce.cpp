/*
 * Finds the SAUCE record in the last 128 bytes of a file and works out where the art itself ends.
 * Fields are read at fixed offsets. A comment block just before the record is cut off, and the art
 * then stops at the first Ctrl-Z in what remains.
 */
#include "ansi_sauce.h"

#include <algorithm>
#include <cstring>

namespace ansi {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr size_t kSauceSize = 128;

std::string TrimmedField(std::span<const uint8_t> record, size_t offset, size_t length) {
  std::string s(reinterpret_cast<const char*>(record.data() + offset), length);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

int Le16(std::span<const uint8_t> record, size_t offset) {
  return record[offset] | (record[offset + 1] << 8);
}

}  // namespace

Sauce ReadSauce(std::span<const uint8_t> file, size_t* artLength) {
  Sauce s;
  size_t end = file.size();
  if (file.size() >= kSauceSize && std::memcmp(file.data() + file.size() - kSauceSize, "SAUCE", 5) == 0) {
    auto r = file.subspan(file.size() - kSauceSize);
    s.present = true;
    s.title = TrimmedField(r, 7, 35);
    s.author = TrimmedField(r, 42, 20);
    s.group = TrimmedField(r, 62, 20);
    s.dataType = r[94];
    s.fileType = r[95];
    // Width and height are read only for these character types; for others they are left unset
    // here.
    bool character = s.dataType == 1 && s.fileType <= 2;  // ASCII, ANSi, ANSiMation
    if (character) {
      s.width = Le16(r, 96);
      s.height = Le16(r, 98);
    }
    s.commentLines = r[104];
    s.iceColours = (r[105] & 1) != 0;
    end = file.size() - kSauceSize;
    // Example: 2 comment lines make a 5 + 128 = 133-byte block, which is removed only if it begins
    // with COMNT.
    size_t block = 5 + 64 * static_cast<size_t>(s.commentLines);
    if (s.commentLines > 0 && end >= block && std::memcmp(file.data() + end - block, "COMNT", 5) == 0)
      end -= block;
  }
  // Without a Ctrl-Z, everything up to end counts as art.
  const uint8_t* z = std::find(file.data(), file.data() + end, kCtrlZ);
  *artLength = static_cast<size_t>(z - file.data());
  return s;
}

}  // namespace ansi
