#include "rom_text_finder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>

#include "vga_rom.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr int kFirst = 0x21, kLast = 0x7E;  // printable ASCII, without the space
constexpr int kMinLit = 8;                  // fewer lit pixels prove nothing
constexpr int kMinRows = 3;

struct FontInfo {
  const uint8_t* table;
  int bytesPerGlyph;
  int rows;  // rows looked at
};
constexpr FontInfo kFonts[2] = {{VgaFont8x8, 8, 8}, {VgaFont8x16, 16, 15}};

// A glyph row as the pixels it lights: drawn by the toolkit, the rightmost pixel also
// lights the leftmost column (bit 0 into bit 7); the ROM fonts' printable glyphs leave
// that column empty, so the form is the same for any drawer.
uint8_t LitMask(uint8_t g) { return static_cast<uint8_t>(g | ((g & 1) << 7)); }

struct Glyph {
  uint8_t ch;
  uint8_t font;
  uint8_t mask[16];
  uint8_t first[16];  // each lit row's first lit pixel (0 to 7)
  int keyRow;  // the first row with lit pixels
  int lit;
  int litRows;
};

// A font's key row as one bit: the 8x8 font's rows 0 to 7, then the 8x16 font's.
constexpr uint32_t KeyBit(int font, int key) { return uint32_t{1} << (font == 0 ? key : 8 + key); }

struct Index {
  std::vector<Glyph> glyphs;
  // For each font, key row and mask: the glyphs whose key row lights exactly those pixels.
  std::vector<int> byKey[2][16][256];
  bool keyUsed[2][16] = {};
  // For each mask, the key rows (KeyBit) that have glyphs for it.
  uint32_t keysOfMask[256] = {};
  Index() {
    for (int f = 0; f < 2; ++f) {
      for (int c = kFirst; c <= kLast; ++c) {
        Glyph g{};
        g.ch = static_cast<uint8_t>(c);
        g.font = static_cast<uint8_t>(f);
        g.keyRow = -1;
        for (int r = 0; r < kFonts[f].rows; ++r) {
          g.mask[r] = LitMask(kFonts[f].table[c * kFonts[f].bytesPerGlyph + r]);
          if (g.mask[r]) {
            g.first[r] = static_cast<uint8_t>(__builtin_clz(static_cast<unsigned>(g.mask[r])) - 24);
            if (g.keyRow < 0) g.keyRow = r;
            g.lit += __builtin_popcount(g.mask[r]);
            ++g.litRows;
          }
        }
        if (g.keyRow < 0 || g.lit < kMinLit || g.litRows < kMinRows || g.mask[g.keyRow] == 0xFF) continue;
        byKey[f][g.keyRow][g.mask[g.keyRow]].push_back(static_cast<int>(glyphs.size()));
        keyUsed[f][g.keyRow] = true;
        keysOfMask[g.mask[g.keyRow]] |= KeyBit(f, g.keyRow);
        glyphs.push_back(g);
      }
    }
  }
};

const Index& TheIndex() {
  static const Index index;
  return index;
}

// The mask of the pixels in row `p` (8 of them) with colour `k`, the first pixel the top
// bit. The search asks this millions of times a picture: the eight are compared at once.
inline uint8_t MaskOf(const uint8_t* p, uint8_t k) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t v;
  std::memcpy(&v, p, 8);
  v ^= k * 0x0101010101010101ull;
  // 0x80 in exactly the bytes that were k (no borrow crosses a byte).
  const uint64_t low = 0x7F7F7F7F7F7F7F7Full;
  uint64_t zero = ~(((v & low) + low) | v | low);
  // Byte c's bit to bit 63 - c: each lands alone, so no carry disturbs the top byte.
  return static_cast<uint8_t>(((zero >> 7) * 0x8040201008040201ull) >> 56);
#else
  uint8_t m = 0;
  for (int c = 0; c < 8; ++c) m = static_cast<uint8_t>(m | ((p[c] == k) << (7 - c)));
  return m;
#endif
}

constexpr int kCellsInRow = kWidth - 7;  // the 8-pixel runs of a row, by their first pixel

// One pixel row as the search sees it: for each 8-pixel run, the mask of each pixel's
// colour in the run, and the key rows (KeyBit) that some colour of the run lights
// exactly as a glyph's key row does. Every row is a candidate key row for up to 23
// cells above it and a glyph row of as many: its pixels are looked at once for all.
struct SearchRow {
  uint8_t masks[kCellsInRow][8];
  uint32_t keys[kCellsInRow];
};

void ReadRow(const Index& index, const uint8_t* row, SearchRow* out) {
  for (int x = 0; x < kCellsInRow; ++x) {
    const uint8_t* p = row + x;
    uint8_t* masks = out->masks[x];
    uint32_t bits = 0;
    uint8_t done = 0;
    for (int c = 0; c < 8; ++c) {
      if (done & (0x80 >> c)) continue;
      uint8_t m = MaskOf(p, p[c]);
      done |= m;
      for (int d = c; d < 8; ++d)
        if (m & (0x80 >> d)) masks[d] = m;
      // A row of one colour is no glyph's key row (none lights all eight).
      if (m != 0xFF) bits |= index.keysOfMask[m];
    }
    out->keys[x] = bits;
  }
}

// Whether the lit pixels of glyph `g` at column x could stand on `rows` (the rows from
// the cell's top, in turn): each lit row's first lit pixel has a colour that lights
// exactly the row's pixels. Matches decides, for the few cells that pass.
bool MayMatch(const SearchRow* rows, int top, int x, const Glyph& g, int kept) {
  for (int r = 0; r < kFonts[g.font].rows; ++r)
    if (g.mask[r] && rows[(top + r) % kept].masks[x][g.first[r]] != g.mask[r]) return false;
  return true;
}

// Whether glyph `g` stands at (x, y); fills in its colours.
bool Matches(const uint8_t* pixels, int x, int y, const Glyph& g, FoundGlyph* out) {
  const FontInfo& font = kFonts[g.font];
  if (x < 0 || y < 0 || x + 8 > kWidth || y + font.rows > kHeight) return false;
  int colour[16];
  int firstLit = -1, step = 0, prev = -1;
  for (int r = 0; r < font.rows; ++r) {
    const uint8_t* p = pixels + (y + r) * kWidth + x;
    uint8_t m = g.mask[r];
    if (!m) {
      colour[r] = -1;
      continue;
    }
    int first = __builtin_clz(static_cast<unsigned>(m)) - 24;
    uint8_t k = p[first];
    if (MaskOf(p, k) != m) return false;
    colour[r] = k;
    if (firstLit < 0) {
      firstLit = r;
    } else {
      // The colours of the lit rows run evenly: one colour, or a ramp of one step a row.
      int d = (k - colour[prev]) / (r - prev);
      if (d * (r - prev) != k - colour[prev] || d < -1 || d > 1) return false;
      if (prev != firstLit && d != step) return false;
      step = d;
    }
    prev = r;
  }
  // An empty row of the glyph has none of the colour its row would have.
  for (int r = 0; r < font.rows; ++r) {
    if (colour[r] >= 0) continue;
    int expected = colour[firstLit] + step * (r - firstLit);
    if (expected < 0 || expected > 255) continue;
    if (MaskOf(pixels + (y + r) * kWidth + x, static_cast<uint8_t>(expected))) return false;
  }
  out->x = x;
  out->y = y;
  out->height = font.rows == 8 ? 8 : 16;
  out->ch = g.ch;
  int mid = font.rows / 2;
  while (colour[mid] < 0 && mid > 0) --mid;
  out->colour = static_cast<uint8_t>(colour[mid] >= 0 ? colour[mid] : colour[firstLit]);
  // The background: the commonest colour among the unlit pixels.
  int counts[256] = {};
  int best = -1;
  for (int r = 0; r < font.rows; ++r) {
    const uint8_t* p = pixels + (y + r) * kWidth + x;
    for (int c = 0; c < 8; ++c)
      if (!(g.mask[r] & (0x80 >> c))) {
        int k = p[c];
        if (++counts[k] > (best < 0 ? 0 : counts[best])) best = k;
      }
  }
  out->background = static_cast<uint8_t>(best < 0 ? 0 : best);
  return true;
}

}  // namespace

namespace {
// A letter stands in a word or a line: one alone is more likely a stroke of a picture.
void DropLoneGlyphs(std::vector<FoundGlyph>* found) {
  std::vector<FoundGlyph> kept;
  for (const FoundGlyph& g : *found) {
    for (const FoundGlyph& h : *found) {
      int dx = h.x - g.x;
      if (&g != &h && h.y == g.y && h.height == g.height && dx != 0 && dx >= -16 && dx <= 16) {
        kept.push_back(g);
        break;
      }
    }
  }
  found->swap(kept);
}
}  // namespace

void FindRomText(const uint8_t* pixels, std::vector<FoundGlyph>* found) {
  found->clear();
  const Index& index = TheIndex();
  // Cells taken by a glyph already found; nothing overlapping it is looked at.
  static std::array<uint8_t, kWidth * kHeight> taken;
  taken.fill(0);
  // The key rows of the rows a cell at y spans (15 at most), kept in turn.
  constexpr int kKept = 16;
  static SearchRow rowsKept[kKept];
  // For each cell of the row of cells at y: the key rows (KeyBit) with a candidate,
  // each taken from its own pixel row. Most cells have none and are passed at once.
  static uint32_t cellKeys[kCellsInRow];
  int nextRow = 0;
  for (int y = 0; y < kHeight - 7; ++y) {
    for (; nextRow < kHeight && nextRow < y + kKept - 1; ++nextRow)
      ReadRow(index, pixels + nextRow * kWidth, &rowsKept[nextRow % kKept]);
    std::fill(std::begin(cellKeys), std::end(cellKeys), 0u);
    for (int key = 0; key < kFonts[1].rows && y + key < kHeight; ++key) {
      const uint32_t bits = (key < kFonts[0].rows ? KeyBit(0, key) : 0) | KeyBit(1, key);
      const uint32_t* keys = rowsKept[(y + key) % kKept].keys;
      for (int x = 0; x < kCellsInRow; ++x) cellKeys[x] |= keys[x] & bits;
    }
    for (int x = 0; x < kCellsInRow; ++x) {
      // The font and key rows in order: the 8x8 font's first, each by its key row.
      uint32_t pending = cellKeys[x];
      if (pending == 0 || taken[static_cast<size_t>(y * kWidth + x)]) continue;
      bool hit = false;
      for (; pending != 0 && !hit; pending &= pending - 1) {
        const int bit = __builtin_ctz(pending);
        const int f = bit < 8 ? 0 : 1, key = bit < 8 ? bit : bit - 8;
        const uint8_t* masks = rowsKept[(y + key) % kKept].masks[x];
        // Each colour of the row once: its pixels are a candidate key row.
        uint8_t done = 0;
        for (int c = 0; c < 8 && !hit; ++c) {
          if (done & (0x80 >> c)) continue;
          uint8_t m = masks[c];
          done |= m;
          const std::vector<int>& candidates = index.byKey[f][key][m];
          for (int gi : candidates) {
            FoundGlyph g;
            const Glyph& glyph = index.glyphs[static_cast<size_t>(gi)];
            if (MayMatch(rowsKept, y, x, glyph, kKept) && Matches(pixels, x, y, glyph, &g)) {
              found->push_back(g);
              for (int r = 0; r < kFonts[f].rows && y + r < kHeight; ++r)
                for (int c2 = -7; c2 < 8; ++c2)
                  if (x + c2 >= 0 && x + c2 < kWidth) taken[static_cast<size_t>((y + r) * kWidth + x + c2)] = 1;
              hit = true;
              break;
            }
          }
        }
      }
    }
  }
  DropLoneGlyphs(found);
}

void KeepRomText(const uint8_t* pixels, std::vector<FoundGlyph>* found) {
  const Index& index = TheIndex();
  size_t kept = 0;
  for (const FoundGlyph& f : *found) {
    bool still = false;
    for (const Glyph& g : index.glyphs) {
      if (g.ch != f.ch || (g.font == 0) != (f.height == 8)) continue;
      FoundGlyph again;
      still = Matches(pixels, f.x, f.y, g, &again);
      if (still) (*found)[kept++] = again;
      break;
    }
  }
  found->resize(kept);
}
