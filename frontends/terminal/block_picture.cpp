#include "block_picture.h"

#include <algorithm>

#include "screen_render.h"

namespace {

constexpr uint8_t kUpperHalf = 223, kLowerHalf = 220, kFullBlock = 219;

// The first source pixel of target `i` of `n` over `size` source pixels.
int Edge(int i, int n, int size) { return i * size / n; }

// A colour's channels spread apart in one word, 21 bits each, so that a row's pixels (320
// at most, 81,600 a channel) add up in one sum per pixel.
using Spread = uint64_t;
constexpr Spread SpreadOf(uint32_t c) {
  return (Spread{(c >> 16) & 0xFF} << 42) | (Spread{(c >> 8) & 0xFF} << 21) | (c & 0xFF);
}

uint32_t Average(const Spread* colours, const uint8_t* pixels, int x0, int x1, int y0, int y1) {
  if (x1 <= x0) x1 = x0 + 1;
  if (y1 <= y0) y1 = y0 + 1;
  uint32_t r = 0, g = 0, b = 0, n = 0;
  constexpr Spread kChannel = (Spread{1} << 21) - 1;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = pixels + y * 320;
    Spread sum = 0;
    for (int x = x0; x < x1; ++x) sum += colours[row[x]];
    r += static_cast<uint32_t>(sum >> 42);
    g += static_cast<uint32_t>((sum >> 21) & kChannel);
    b += static_cast<uint32_t>(sum & kChannel);
    n += static_cast<uint32_t>(x1 - x0);
  }
  return ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
}

// NearestPcColour for the colours of one picture: a half-block's colour recurs all over
// a flat area, and the search through the 16 is most of a frame's cost.
class NearestCache {
 public:
  int Nearest(uint32_t rgb, int count) {
    Entry& e = entries_[((rgb * 0x9E3779B1u) >> 20) ^ (count == 8 ? 1u : 0u)];
    if (!e.valid || e.rgb != rgb || e.count != count) {
      e = {rgb, static_cast<int8_t>(count), static_cast<int8_t>(NearestPcColour(rgb, count)), true};
    }
    return e.index;
  }

 private:
  struct Entry {
    uint32_t rgb;
    int8_t count;
    int8_t index;
    bool valid;
  };
  Entry entries_[4096] = {};
};

TermCell Cell24(uint32_t upper, uint32_t lower) {
  TermCell c;
  if (upper == lower) {
    c.ch = ' ';
    c.fg = upper;
    c.bg = lower;
  } else {
    c.ch = kUpperHalf;
    c.fg = upper;
    c.bg = lower;
  }
  return c;
}

TermCell Cell16(uint32_t upperRgb, uint32_t lowerRgb, NearestCache* nearest) {
  int upper = nearest->Nearest(upperRgb, 16), lower = nearest->Nearest(lowerRgb, 16);
  TermCell c;
  if (upper == lower) {
    if (upper < 8) {
      c.ch = ' ';
      c.fg = c.bg = kPcColours[upper];
    } else {
      c.ch = kFullBlock;
      c.fg = c.bg = kPcColours[upper];
      c.bg = 0;
    }
  } else if (lower < 8) {
    c.ch = kUpperHalf;
    c.fg = kPcColours[upper];
    c.bg = kPcColours[lower];
  } else if (upper < 8) {
    c.ch = kLowerHalf;
    c.fg = kPcColours[lower];
    c.bg = kPcColours[upper];
  } else {
    // Both bright: the lower one is shown by the nearest dark colour.
    c.ch = kUpperHalf;
    c.fg = kPcColours[upper];
    c.bg = kPcColours[nearest->Nearest(lowerRgb, 8)];
  }
  return c;
}

// The colour for a letter in 16 colours: a tinted colour keeps its tint (a pastel that
// is nearest to white would lose what sets a selected item apart), a grey stays grey.
int LetterColour(uint32_t rgb) {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int chroma = std::max({r, g, b}) - std::min({r, g, b});
  if (chroma < 48) return NearestPcColour(rgb, 16);
  int best = 1;
  long bestDistance = -1;
  for (int i : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}) {
    int cr = (kPcColours[i] >> 16) & 0xFF, cg = (kPcColours[i] >> 8) & 0xFF, cb = kPcColours[i] & 0xFF;
    long d = 3L * (r - cr) * (r - cr) + 4L * (g - cg) * (g - cg) + 2L * (b - cb) * (b - cb);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

void BlockCells(const VgaState& vga, int columns, int rows, bool sixteen, std::vector<TermCell>* cells) {
  cells->resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  Spread colours[256];
  const uint32_t* dac = DacColours(vga);
  for (int i = 0; i < 256; ++i) colours[i] = SpreadOf(dac[i]);
  static NearestCache nearest;  // the DAC's colours and their mixes recur frame to frame
  const uint8_t* pixels = vga.graphics;
  const int height = rows * 2;
  for (int row = 0; row < rows; ++row) {
    int yTop = Edge(row * 2, height, 200), yMid = Edge(row * 2 + 1, height, 200), yEnd = Edge(row * 2 + 2, height, 200);
    for (int col = 0; col < columns; ++col) {
      int x0 = Edge(col, columns, 320), x1 = Edge(col + 1, columns, 320);
      uint32_t upper = Average(colours, pixels, x0, x1, yTop, yMid);
      uint32_t lower = Average(colours, pixels, x0, x1, yMid, yEnd);
      (*cells)[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)] = sixteen ? Cell16(upper, lower, &nearest) : Cell24(upper, lower);
    }
  }
}

void WordsOnBlack(std::vector<TermCell>* cells) {
  for (TermCell& c : *cells) {
    c.bg = 0;
    const uint32_t r = (c.fg >> 16) & 0xFF, g = (c.fg >> 8) & 0xFF, b = c.fg & 0xFF;
    if (std::max({r, g, b}) < 0x40) c.fg = 0xAAAAAA;
  }
}

void OverlayText(const VgaState& vga, const std::vector<FoundGlyph>& glyphs, int columns, int rows, bool sixteen,
                 std::vector<TermCell>* cells) {
  const uint32_t* colours = DacColours(vga);
  // First every glyph's cells take its background, then the characters go in, so that
  // a neighbour's background never covers a character.
  for (int pass = 0; pass < 2; ++pass) {
    for (const FoundGlyph& g : glyphs) {
      uint32_t fg = colours[g.colour] & 0xFFFFFF, bg = colours[g.background] & 0xFFFFFF;
      if (sixteen) {
        int f = LetterColour(fg), b = NearestPcColour(bg, 8);
        // A letter must not vanish into its background.
        if (f == b) b = f == 0 ? 7 : 0;
        fg = kPcColours[f];
        bg = kPcColours[b];
      }
      if (pass == 0) {
        int c0 = g.x * columns / 320, c1 = (g.x + 7) * columns / 320;
        int r0 = g.y * rows / 200, r1 = (g.y + g.height - 1) * rows / 200;
        for (int r = r0; r <= r1 && r < rows; ++r)
          for (int c = c0; c <= c1 && c < columns; ++c) {
            TermCell& cell = (*cells)[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
            cell = TermCell{};
            cell.fg = fg;
            cell.bg = bg;
          }
        continue;
      }
      int col = (g.x + 2) * columns / 320, row = (g.y + g.height / 2) * rows / 200;
      if (col >= columns || row >= rows) continue;
      TermCell& cell = (*cells)[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)];
      cell.ch = g.ch;
      cell.fg = fg;
      cell.bg = bg;
    }
  }
}
