#include "ansi_export.h"

#include <cstdio>
#include <ctime>

#include "host_message.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr char kEsc = '\x1b';

// The text attribute numbers its colours blue-green-red from bit 0; SGR red-green-blue.
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t Glyph(uint8_t ch, int* replaced) {
  uint8_t alike;
  switch (ch) {
    case 10: alike = 8; break;   // inverse circle: inverse bullet
    case 13: alike = 14; break;  // note: double note
    case 26: alike = 16; break;  // right arrow: right-pointing triangle
    case 27: alike = 17; break;  // left arrow: left-pointing triangle
    default: return ch;
  }
  ++*replaced;
  return alike;
}

// Sets the SGR state from `from` to `to` (text attributes; bright foreground as bold).
// Bold and blink can only be turned off by a reset, which all readers know.
void ChangeAttribute(uint8_t from, uint8_t to, std::string* out) {
  std::string params;
  auto add = [&](int p) {
    if (!params.empty()) params += ';';
    params += std::to_string(p);
  };
  if (((from & 0x08) && !(to & 0x08)) || ((from & 0x80) && !(to & 0x80))) {
    add(0);
    from = 0x07;
  }
  if ((to & 0x08) && !(from & 0x08)) add(1);
  if ((to & 0x80) && !(from & 0x80)) add(5);
  if ((to & 0x07) != (from & 0x07)) add(30 + kSgrColour[to & 0x07]);
  if ((to & 0x70) != (from & 0x70)) add(40 + kSgrColour[(to >> 4) & 0x07]);
  *out += kEsc;
  *out += '[';
  *out += params;
  *out += 'm';
}

void PutLe16(std::string* s, size_t at, unsigned v) {
  (*s)[at] = static_cast<char>(v & 0xFF);
  (*s)[at + 1] = static_cast<char>(v >> 8);
}

void PutField(std::string* s, size_t at, size_t width, const std::string& text, char pad) {
  for (size_t i = 0; i < width; ++i) (*s)[at + i] = i < text.size() ? text[i] : pad;
}

std::string SauceRecord(size_t artSize, const std::string& title, const std::string& date) {
  std::string r(128, '\0');
  PutField(&r, 0, 7, "SAUCE00", ' ');
  PutField(&r, 7, 35, title, ' ');   // title
  PutField(&r, 42, 20, "", ' ');     // author
  PutField(&r, 62, 20, "", ' ');     // group
  PutField(&r, 82, 8, date, ' ');
  for (int i = 0; i < 4; ++i) r[90 + static_cast<size_t>(i)] = static_cast<char>((artSize >> (8 * i)) & 0xFF);
  r[94] = 1;  // character data
  r[95] = 1;  // ANSi
  PutLe16(&r, 96, kColumns);
  PutLe16(&r, 98, kRows);
  // Flags: iCE colours off (bit 0), 9-pixel letter spacing (bits 1-2 = 2), legacy
  // aspect, the non-square pixels of the CRT (bits 3-4 = 1).
  r[105] = static_cast<char>((2 << 1) | (1 << 3));
  PutField(&r, 106, 22, "IBM VGA", '\0');
  return r;
}

}  // namespace

AnsiExport ExportAnsi(const uint8_t* page, const std::string& title, const std::string& date) {
  AnsiExport result;
  std::string& art = result.bytes;
  art += "\x1b[0m";
  uint8_t attr = 0x07;  // what the reset leaves
  // Where the next glyph goes: (row, column) counted from 1. After a full row the
  // readers disagree on where the cursor is (on the row's end or on the next row) but
  // agree where the next glyph goes; `wrapped` says so.
  int row = 1, column = 1;
  bool wrapped = false;
  for (int r = 1; r <= kRows; ++r) {
    const uint8_t* cells = page + (r - 1) * kColumns * 2;
    int length = kColumns;
    while (length > 0 && cells[(length - 1) * 2] == 0 && cells[(length - 1) * 2 + 1] == 0) --length;
    if (length == 0) continue;
    if (row != r || column != 1) {
      if (wrapped) {
        art += "\x1b[" + std::to_string(r) + ";1H";
      } else {
        art += '\r';
        for (int k = row; k < r; ++k) art += '\n';
      }
    }
    for (int c = 0; c < length; ++c) {
      uint8_t a = cells[c * 2 + 1];
      if (a != attr) {
        ChangeAttribute(attr, a, &art);
        attr = a;
      }
      art += static_cast<char>(Glyph(cells[c * 2], &result.replacedCells));
    }
    wrapped = length == kColumns;
    row = wrapped ? r + 1 : r;
    column = wrapped ? 1 : length + 1;
  }
  art += "\x1b[0m";
  size_t artSize = art.size();
  art += '\x1a';
  art += SauceRecord(artSize, title, date);
  return result;
}

bool WriteAnsiFile(const std::string& path, const VgaState& vga, const std::string& title) {
  if (vga.mode == VideoMode::Graphics320x200) {
    HostMessage("%s: not written: the screen is in graphics mode, not text", EscapedText(path).c_str());
    return false;
  }
  char date[16] = "";
  std::time_t t = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&t, &local)) std::strftime(date, sizeof date, "%Y%m%d", &local);
  AnsiExport ansi = ExportAnsi(vga.text, title, date);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(ansi.bytes.data(), 1, ansi.bytes.size(), f) == ansi.bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    HostMessage("%s: cannot write the file", EscapedText(path).c_str());
    return false;
  }
  if (ansi.replacedCells > 0)
    HostMessage("%s: %d cells hold characters an ANSI file cannot (10, 13, 26, 27): written as look-alikes",
                EscapedText(path).c_str(), ansi.replacedCells);
  return true;
}
