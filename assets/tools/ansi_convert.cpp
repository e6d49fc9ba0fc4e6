#include "ansi_convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace ansi {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kEsc = 0x1B;
constexpr size_t kSauceSize = 128;
constexpr int kMaxParam = 9999;
// SGR numbers colours red-green-blue from bit 0 up; the text attribute blue-green-red.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string TrimmedField(std::span<const uint8_t> record, size_t offset, size_t length) {
  std::string s(reinterpret_cast<const char*>(record.data() + offset), length);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

int Le16(std::span<const uint8_t> record, size_t offset) {
  return record[offset] | (record[offset + 1] << 8);
}

bool IsBlankGlyph(uint8_t ch) { return ch == 0 || ch == 32 || ch == 255; }

constexpr uint8_t kFullBlock = 219;

// The attribute bits that show for a glyph.
uint8_t VisibleMask(uint8_t ch, uint8_t attr) {
  if (IsBlankGlyph(ch)) return 0x70;                 // background only; blink hides nothing
  if (ch == kFullBlock && !(attr & 0x80)) return 0x8F;  // foreground (and no blink)
  return 0xFF;
}

// Plays the art onto the canvas.
class Painter {
 public:
  Painter(Painting* out, bool ice) : p_(out), ice_(ice) {}

  void Run(std::span<const uint8_t> art) {
    size_t i = 0;
    while (i < art.size()) {
      uint8_t b = art[i];
      if (b == kEsc) {
        i = Escape(art, i);
        continue;
      }
      ++i;
      if (b == '\r') {
        col_ = 0;
        pendingWrap_ = false;
      } else if (b == '\n') {
        MoveRow(row_ + 1);
        col_ = 0;
        ++line_;
      } else {
        Put(b);
      }
    }
  }

 private:
  Painting* p_;
  bool ice_;
  int line_ = 1;
  int row_ = 0, col_ = 0;
  bool pendingWrap_ = false;  // wrote the last column: the next glyph starts the next row
  int savedRow_ = 0, savedCol_ = 0;
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false, fgBright_ = false, bgBright_ = false;
  bool droppedRows_ = false;
  std::set<std::pair<int, std::string>> noted_;

  void Note(const std::string& message) {
    if (noted_.insert({line_, message}).second)
      p_->diagnostics.push_back({Severity::Warning, line_, message});
  }

  void MoveRow(int row) {
    row_ = std::clamp(row, 0, kMaxCanvasRows);
    pendingWrap_ = false;
  }
  void MoveCol(int col) {
    col_ = std::clamp(col, 0, p_->width - 1);
    pendingWrap_ = false;
  }

  void Grow(int rows) {
    if (rows <= p_->rows) return;
    p_->cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(p_->width));
    p_->rows = rows;
  }

  PaintedCell* CellAt(int row, int col) {
    return &p_->cells[static_cast<size_t>(row) * static_cast<size_t>(p_->width) +
                      static_cast<size_t>(col)];
  }

  void Attribute(uint8_t* attr, bool* bright) const {
    int f = fg_, b = bg_;
    if (reverse_) std::swap(f, b);
    if (bold_ || fgBright_) f |= 8;
    *bright = bgBright_ || (ice_ && blink_);
    bool blinkBit = blink_ && !ice_;
    *attr = static_cast<uint8_t>(f | (b << 4) | (blinkBit ? 0x80 : 0));
  }

  void Paint(int row, int col, uint8_t ch) {
    if (row >= kMaxCanvasRows) {
      if (!droppedRows_) {
        p_->diagnostics.push_back({Severity::Error, line_,
                                   "writes past row " + std::to_string(kMaxCanvasRows) +
                                       "; the rest of the art is dropped"});
        droppedRows_ = true;
      }
      return;
    }
    Grow(row + 1);
    PaintedCell* c = CellAt(row, col);
    c->ch = ch;
    Attribute(&c->attr, &c->brightBackground);
    c->written = true;
    c->line = line_;
  }

  void Put(uint8_t ch) {
    if (pendingWrap_) {
      MoveRow(row_ + 1);
      col_ = 0;
    }
    Paint(row_, col_, ch);
    if (col_ == p_->width - 1)
      pendingWrap_ = true;
    else
      ++col_;
  }

  // Erasing returns cells to the empty canvas, except that erasing a line in a
  // coloured background paints it, as ANSI screens use that to fill a row.
  void EraseCells(int row, int from, int to, bool paintBackground) {
    if (row >= p_->rows) {
      if (!paintBackground) return;
    }
    for (int c = from; c <= to; ++c) {
      if (paintBackground) {
        Paint(row, c, ' ');
      } else if (row < p_->rows) {
        *CellAt(row, c) = PaintedCell{};
      }
    }
  }

  void Sgr(const std::vector<int>& params) {
    std::vector<int> ps = params;
    if (ps.empty()) ps.push_back(0);
    for (size_t k = 0; k < ps.size(); ++k) {
      int v = ps[k] < 0 ? 0 : ps[k];
      if (v == 0) {
        fg_ = 7;
        bg_ = 0;
        bold_ = blink_ = reverse_ = fgBright_ = bgBright_ = false;
      } else if (v == 1) {
        bold_ = true;
      } else if (v == 5 || v == 6) {
        blink_ = true;
      } else if (v == 7) {
        reverse_ = true;
      } else if (v == 21 || v == 22) {
        bold_ = false;
        fgBright_ = false;
      } else if (v == 25) {
        blink_ = false;
      } else if (v == 27) {
        reverse_ = false;
      } else if (v >= 30 && v <= 37) {
        fg_ = kAnsiToPc[v - 30];
        fgBright_ = false;
      } else if (v == 39) {
        fg_ = 7;
        fgBright_ = false;
      } else if (v >= 40 && v <= 47) {
        bg_ = kAnsiToPc[v - 40];
        bgBright_ = false;
      } else if (v == 49) {
        bg_ = 0;
        bgBright_ = false;
      } else if (v >= 90 && v <= 97) {
        fg_ = kAnsiToPc[v - 90];
        fgBright_ = true;
      } else if (v >= 100 && v <= 107) {
        bg_ = kAnsiToPc[v - 100];
        bgBright_ = true;
      } else if (v == 38 || v == 48) {
        Note("extended colour (SGR " + std::to_string(v) + ") ignored");
        // 38;5;n and 38;2;r;g;b: skip the colour's own parameters.
        if (k + 1 < ps.size()) k += (ps[k + 1] == 2) ? 4 : 2;
      } else {
        Note("SGR " + std::to_string(v) + " ignored");
      }
    }
  }

  static int Count(const std::vector<int>& ps, size_t k) {
    return (k < ps.size() && ps[k] > 0) ? ps[k] : 1;
  }
  static int Param(const std::vector<int>& ps, size_t k, int otherwise) {
    return (k < ps.size() && ps[k] >= 0) ? ps[k] : otherwise;
  }

  // Handles the escape at art[i]; returns the index of the first byte after it.
  size_t Escape(std::span<const uint8_t> art, size_t i) {
    if (i + 1 >= art.size() || art[i + 1] != '[') {
      Note("escape not followed by '[' ignored");
      size_t next = i + 1;
      if (next < art.size() && art[next] >= 0x40 && art[next] <= 0x5F) ++next;
      return next;
    }
    size_t j = i + 2;
    char marker = 0;
    if (j < art.size() && art[j] != 0 && std::strchr("<=>?", art[j]) != nullptr) marker = static_cast<char>(art[j++]);
    std::vector<int> params;
    int current = -1;
    bool any = false;
    while (j < art.size()) {
      uint8_t b = art[j];
      if (b >= '0' && b <= '9') {
        current = std::min(kMaxParam, (current < 0 ? 0 : current) * 10 + (b - '0'));
        any = true;
        ++j;
      } else if (b == ';') {
        params.push_back(current);
        current = -1;
        any = true;
        ++j;
      } else if (b >= 0x20 && b <= 0x2F) {
        ++j;  // intermediate bytes: none of ours use them
      } else if (b >= 0x40 && b <= 0x7E) {
        if (any) params.push_back(current);
        Control(static_cast<char>(b), marker, params);
        return j + 1;
      } else {
        break;
      }
    }
    Note("unfinished escape sequence ignored");
    return j;  // the byte that broke the sequence is read again as art
  }

  void Control(char final, char marker, const std::vector<int>& ps) {
    if (marker != 0) {
      if (final != 'h' && final != 'l')
        Note(std::string("private sequence ESC[") + marker + "..." + final + " ignored");
      return;  // mode switches such as ESC[?7h change nothing on the canvas
    }
    switch (final) {
      case 'm': Sgr(ps); break;
      case 'A': MoveRow(row_ - Count(ps, 0)); break;
      case 'B': MoveRow(row_ + Count(ps, 0)); break;
      case 'C': MoveCol(col_ + Count(ps, 0)); break;
      case 'D': MoveCol(col_ - Count(ps, 0)); break;
      case 'E': MoveRow(row_ + Count(ps, 0)); MoveCol(0); break;
      case 'F': MoveRow(row_ - Count(ps, 0)); MoveCol(0); break;
      case 'G': MoveCol(Param(ps, 0, 1) - 1); break;
      case 'd': MoveRow(Param(ps, 0, 1) - 1); break;
      case 'H':
      case 'f':
        MoveRow(std::max(1, Param(ps, 0, 1)) - 1);
        MoveCol(std::max(1, Param(ps, 1, 1)) - 1);
        break;
      case 's': savedRow_ = row_; savedCol_ = col_; break;
      case 'u': MoveRow(savedRow_); MoveCol(savedCol_); break;
      case 'J': {
        int mode = Param(ps, 0, 0);
        if (mode == 2) {
          for (auto& c : p_->cells) c = PaintedCell{};
          MoveRow(0);
          MoveCol(0);
        } else if (mode == 0) {
          EraseCells(row_, col_, p_->width - 1, false);
          for (int r = row_ + 1; r < p_->rows; ++r) EraseCells(r, 0, p_->width - 1, false);
        } else if (mode == 1) {
          for (int r = 0; r < row_; ++r) EraseCells(r, 0, p_->width - 1, false);
          EraseCells(row_, 0, col_, false);
        }
        break;
      }
      case 'K': {
        int mode = Param(ps, 0, 0);
        bool paint = (reverse_ ? fg_ : bg_) != 0 || bgBright_;
        if (mode == 0) EraseCells(row_, col_, p_->width - 1, paint);
        else if (mode == 1) EraseCells(row_, 0, col_, paint);
        else if (mode == 2) EraseCells(row_, 0, p_->width - 1, paint);
        break;
      }
      case 't': Note("24-bit colour sequence ignored"); break;
      default: Note(std::string("unsupported sequence ESC[...") + final + " ignored"); break;
    }
  }
};

struct Target {
  uint8_t ch;
  uint8_t attr;
  uint8_t mask;
};

enum Op : uint8_t { kOpNone, kOpLiteral, kOpSpaces, kOpRun };

struct Step {
  uint8_t op = kOpNone;
  uint8_t length = 0;  // cells the op wrote
};

// The attribute sets of the shortest-encoding search: bitmaps of the 256 attributes.
using AttrSet = std::array<uint64_t, 4>;

void AddAttribute(AttrSet& set, int a) { set[static_cast<size_t>(a >> 6)] |= uint64_t{1} << (a & 63); }

// The members of `set` into `out` in increasing order; returns how many.
int ListAttributes(const AttrSet& set, uint8_t* out) {
  int n = 0;
  for (size_t w = 0; w < set.size(); ++w)
    for (uint64_t bits = set[w]; bits != 0; bits &= bits - 1)
      out[n++] = static_cast<uint8_t>(static_cast<int>(w) * 64 + std::countr_zero(bits));
  return n;
}

// The attributes a cell of attribute `attr` can be written under without looking
// different: its own, with any of the parts outside `mask` (those the glyph does not
// show) changed. Into `out` in increasing order; returns how many.
int WritableAttributes(int attr, int mask, uint8_t* out) {
  AttrSet canWrite{};
  const int fixed = attr & mask;
  const int free = ~mask & 0xFF;
  for (int sub = free;; sub = (sub - 1) & free) {
    AddAttribute(canWrite, fixed | sub);
    if (sub == 0) break;
  }
  return ListAttributes(canWrite, out);
}

// The cheapest way into attribute `to` from any of the `liveCount` attributes in `live`
// (in increasing order; the first of equals wins), where `dist` holds the bytes so far
// under each: one byte for each part of the attribute that changes, and the foreground
// always at the first cell. Returns the bytes, the attribute it comes from in *from.
int CheapestChange(const int* dist, const uint8_t* live, int liveCount, int to, bool firstCell, int* from) {
  int best = std::numeric_limits<int>::max();
  *from = 0;
  for (int l = 0; l < liveCount; ++l) {
    const int a = live[l];
    int cost = dist[a] + ((firstCell || (a & 0x0F) != (to & 0x0F)) ? 1 : 0) + (((a ^ to) & 0x70) ? 1 : 0) +
               (((a ^ to) & 0x80) ? 1 : 0);
    if (cost < best) {
      best = cost;
      *from = a;
    }
  }
  return best;
}

std::string RangeText(int lo, int hi) {
  return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
}

}  // namespace

PaintedCell Painting::At(int row, int column) const {
  if (row < 1 || row > rows || column < 1 || column > width) return PaintedCell{};
  return cells[static_cast<size_t>(row - 1) * static_cast<size_t>(width) +
               static_cast<size_t>(column - 1)];
}

int Painting::RowLength(int row) const {
  for (int c = width; c >= 1; --c)
    if (At(row, c).written) return c;
  return 0;
}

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
    bool character = s.dataType == 1 && s.fileType <= 2;  // ASCII, ANSi, ANSiMation
    if (character) {
      s.width = Le16(r, 96);
      s.height = Le16(r, 98);
    }
    s.commentLines = r[104];
    s.iceColours = (r[105] & 1) != 0;
    end = file.size() - kSauceSize;
    size_t block = 5 + 64 * static_cast<size_t>(s.commentLines);
    if (s.commentLines > 0 && end >= block && std::memcmp(file.data() + end - block, "COMNT", 5) == 0)
      end -= block;
  }
  const uint8_t* z = std::find(file.data(), file.data() + end, kCtrlZ);
  *artLength = static_cast<size_t>(z - file.data());
  return s;
}

Painting PaintAnsi(std::span<const uint8_t> file) {
  Painting p;
  size_t artLength = 0;
  p.sauce = ReadSauce(file, &artLength);
  if (p.sauce.present && p.sauce.dataType != 1)
    p.diagnostics.push_back({Severity::Warning, 0, "SAUCE says this is not character art"});
  if (p.sauce.width > 0) p.width = std::min(p.sauce.width, kMaxCanvasWidth);
  Painter painter(&p, p.sauce.iceColours);
  painter.Run(file.first(artLength));
  return p;
}

std::vector<Diagnostic> CheckFit(const Painting& painting, const ConvertOptions& o) {
  std::vector<Diagnostic> out;
  auto bad = [&](const std::string& m) { out.push_back({Severity::Error, 0, m}); };
  if (o.destRow < 1 || o.destRow > kScreenRows) bad("destination row must be 1-25");
  if (o.firstRow < 1 || o.lastRow > kScreenRows || o.firstRow > o.lastRow) bad("row range must lie within 1-25");
  if (!out.empty()) return out;

  enum Kind { kPastColumn, kAboveDest, kOutsideRows, kBright };
  struct Extent {
    int rowLo = std::numeric_limits<int>::max(), rowHi = 0;
    int colLo = std::numeric_limits<int>::max(), colHi = 0;
    std::set<int> colours;
  };
  std::map<std::pair<int, int>, Extent> found;  // (line, kind)
  bool anyInRange = false;
  for (int r = 1; r <= painting.rows; ++r) {
    for (int c = 1; c <= painting.width; ++c) {
      PaintedCell cell = painting.At(r, c);
      if (!cell.written) continue;
      auto note = [&](Kind k) {
        Extent& e = found[{cell.line, k}];
        e.rowLo = std::min(e.rowLo, r);
        e.rowHi = std::max(e.rowHi, r);
        e.colLo = std::min(e.colLo, c);
        e.colHi = std::max(e.colHi, c);
        if (k == kBright) e.colours.insert(((cell.attr >> 4) & 7) + 8);
      };
      bool fits = true;
      if (c > kScreenColumns) { note(kPastColumn); fits = false; }
      if (r < o.destRow) { note(kAboveDest); fits = false; }
      else if (r < o.firstRow || r > o.lastRow) { note(kOutsideRows); fits = false; }
      if (cell.brightBackground && cell.ch != kFullBlock) { note(kBright); fits = false; }
      if (fits) anyInRange = true;
    }
  }
  for (const auto& [key, e] : found) {
    std::string m;
    switch (key.second) {
      case kPastColumn:
        m = "row " + RangeText(e.rowLo, e.rowHi) + " reaches column " + std::to_string(e.colHi) +
            ", past column 80";
        break;
      case kAboveDest:
        m = "writes row " + RangeText(e.rowLo, e.rowHi) + ", above the destination row " +
            std::to_string(o.destRow);
        break;
      case kOutsideRows:
        m = "writes row " + RangeText(e.rowLo, e.rowHi) + ", outside rows " +
            RangeText(o.firstRow, o.lastRow);
        break;
      case kBright: {
        m = "bright background (iCE colour";
        for (int col : e.colours) m += " " + std::to_string(col);
        m += ") in row " + RangeText(e.rowLo, e.rowHi) + " cannot be shown: backgrounds are 0-7";
        break;
      }
    }
    out.push_back({Severity::Error, key.first, m});
  }
  if (!anyInRange && found.empty()) bad("the art writes nothing");
  return out;
}

std::vector<uint8_t> EncodeCrunched(const Painting& painting, int destRow, int lastRow, bool exactAttributes) {
  lastRow = std::min(lastRow, kScreenRows);
  std::vector<std::vector<Target>> rows;
  for (int r = std::max(destRow, 1); r <= lastRow; ++r) {
    int len = std::min(painting.RowLength(r), kScreenColumns);
    std::vector<Target> t;
    for (int c = 1; c <= len; ++c) {
      PaintedCell cell = painting.At(r, c);
      if (cell.written)
        t.push_back({cell.ch, cell.attr, exactAttributes ? uint8_t{0xFF} : VisibleMask(cell.ch, cell.attr)});
      else
        t.push_back({' ', 0x00, 0x70});  // skipped cell: a space on black
    }
    rows.push_back(std::move(t));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (rows.empty()) return {};

  // Shortest encoding by dynamic programming over (cell position, attribute). At each
  // cell the attribute may change (one byte per changed part: foreground, background,
  // blink), then one literal or one run is written in it.
  constexpr int kInf = std::numeric_limits<int>::max() / 4;
  constexpr int kAttrs = 256;
  struct RowTables {
    std::vector<int> dist;          // (len + 1) x 256: bytes so far, before changing
    std::vector<uint8_t> changeFrom;  // len x 256: attribute before the change at that cell
    std::vector<Step> step;         // (len + 1) x 256: op that ended at that position
  };
  std::vector<RowTables> tables(rows.size());
  std::array<int, kAttrs> incoming{};
  incoming.fill(kInf);
  incoming[0] = 0;
  bool firstCell = true;
  // Most cells can be written under only a few attributes (a glyph under exactly one, a
  // blank under 32), so only the reachable attributes before a cell and the writable
  // ones in it are visited; the sets are bitmaps, walked in increasing order.
  std::vector<AttrSet> reached;
  uint8_t live[kAttrs];
  uint8_t writable[kAttrs];
  int changed[kAttrs];
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& t = rows[i];
    size_t len = t.size();
    RowTables& tb = tables[i];
    tb.dist.assign((len + 1) * kAttrs, kInf);
    tb.changeFrom.assign(len * kAttrs, 0);
    tb.step.assign((len + 1) * kAttrs, Step{});
    reached.assign(len + 1, AttrSet{});
    std::copy(incoming.begin(), incoming.end(), tb.dist.begin());
    for (int a = 0; a < kAttrs; ++a)
      if (incoming[static_cast<size_t>(a)] < kInf) AddAttribute(reached[0], a);
    for (size_t c = 0; c < len; ++c) {
      const int* here = &tb.dist[c * kAttrs];
      const int liveCount = ListAttributes(reached[c], live);
      const Target& cell = t[c];
      const int writableCount = WritableAttributes(cell.attr, cell.mask, writable);
      for (int w = 0; w < writableCount; ++w) {
        const int to = writable[w];
        int from = 0;
        int best = liveCount > 0 ? CheapestChange(here, live, liveCount, to, firstCell, &from) : kInf;
        changed[to] = best;
        tb.changeFrom[c * kAttrs + static_cast<size_t>(to)] = static_cast<uint8_t>(from);
      }
      firstCell = false;
      for (int w = 0; w < writableCount; ++w) {
        const int a = writable[w];
        int base = changed[a];
        if (base >= kInf) continue;
        auto relax = [&](size_t end, int cost, uint8_t op) {
          size_t k = end * kAttrs + static_cast<size_t>(a);
          if (base + cost < tb.dist[k]) {
            tb.dist[k] = base + cost;
            tb.step[k] = Step{op, static_cast<uint8_t>(end - c)};
            AddAttribute(reached[end], a);
          }
        };
        if (cell.ch >= 32) relax(c + 1, 1, kOpLiteral);
        for (size_t e = c; e < len && t[e].ch == cell.ch && ((t[e].attr ^ a) & t[e].mask) == 0; ++e) {
          if (cell.ch == ' ')
            relax(e + 1, 2, kOpSpaces);
          else
            relax(e + 1, 3, kOpRun);
        }
      }
    }
    for (int a = 0; a < kAttrs; ++a) {
      int d = tb.dist[len * kAttrs + static_cast<size_t>(a)];
      incoming[static_cast<size_t>(a)] = d >= kInf ? kInf : d + 1;  // the new-line code
    }
  }

  // Walk back from the cheapest end, then write the codes forwards.
  struct Action {
    uint8_t from, to;
    bool forced;
    Step step;
    uint8_t ch;
  };
  int attr = static_cast<int>(std::min_element(incoming.begin(), incoming.end()) - incoming.begin());
  std::vector<std::vector<Action>> actions(rows.size());
  for (size_t i = rows.size(); i-- > 0;) {
    const RowTables& tb = tables[i];
    size_t c = rows[i].size();
    while (c > 0) {
      Step s = tb.step[c * kAttrs + static_cast<size_t>(attr)];
      size_t start = c - s.length;
      uint8_t from = tb.changeFrom[start * kAttrs + static_cast<size_t>(attr)];
      actions[i].push_back({from, static_cast<uint8_t>(attr), false, s, rows[i][start].ch});
      attr = from;
      c = start;
    }
    std::reverse(actions[i].begin(), actions[i].end());
  }
  for (auto& row : actions)
    if (!row.empty()) {
      row.front().forced = true;
      break;
    }

  std::vector<uint8_t> out;
  for (const auto& row : actions) {
    for (const Action& a : row) {
      if (a.forced || ((a.from ^ a.to) & 0x0F)) out.push_back(a.to & 0x0F);
      if ((a.from ^ a.to) & 0x70) out.push_back(static_cast<uint8_t>(kCodeBackground + ((a.to >> 4) & 7)));
      if ((a.from ^ a.to) & 0x80) out.push_back(kCodeBlink);
      switch (a.step.op) {
        case kOpLiteral: out.push_back(a.ch); break;
        case kOpSpaces:
          out.push_back(kCodeSpaceRun);
          out.push_back(static_cast<uint8_t>(a.step.length - 1));
          break;
        case kOpRun:
          out.push_back(kCodeCharRun);
          out.push_back(static_cast<uint8_t>(a.step.length - 1));
          out.push_back(a.ch);
          break;
        default: break;
      }
    }
    out.push_back(kCodeNewLine);
  }
  return out;
}

size_t DecodeCrunched(std::span<const uint8_t> bytes, int destRow, std::vector<DecodedCell>* page) {
  page->assign(kScreenColumns * kScreenRows, DecodedCell{});
  size_t lineStart = static_cast<size_t>(destRow - 1) * kScreenColumns;
  size_t pos = lineStart;
  uint8_t attr = 0;
  auto put = [&](uint8_t ch) {
    if (pos < page->size()) (*page)[pos] = {ch, attr, true};
    ++pos;
  };
  size_t i = 0;
  while (i < bytes.size()) {
    uint8_t code = bytes[i];
    if (code <= 15) {
      attr = static_cast<uint8_t>((attr & 0xF0) | code);
    } else if (code <= 23) {
      attr = static_cast<uint8_t>((attr & 0x8F) | ((code - 16) << 4));
    } else if (code == kCodeNewLine) {
      lineStart += kScreenColumns;
      pos = lineStart;
    } else if (code == kCodeSpaceRun) {
      if (i + 1 >= bytes.size()) return i;
      for (int k = 0; k <= bytes[i + 1]; ++k) put(' ');
      i += 2;
      continue;
    } else if (code == kCodeCharRun) {
      if (i + 2 >= bytes.size()) return i;
      for (int k = 0; k <= bytes[i + 1]; ++k) put(bytes[i + 2]);
      i += 3;
      continue;
    } else if (code == kCodeBlink) {
      attr ^= 0x80;
    } else if (code >= 32) {
      put(code);
    }
    ++i;
  }
  return i;
}

bool LooksSame(uint8_t ch, uint8_t attr, uint8_t paintedCh, uint8_t paintedAttr) {
  return ch == paintedCh && ((attr ^ paintedAttr) & VisibleMask(paintedCh, paintedAttr)) == 0;
}

bool Conversion::Failed() const {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

Conversion ConvertAnsi(std::span<const uint8_t> file, const ConvertOptions& options) {
  Conversion conv;
  conv.painting = PaintAnsi(file);
  conv.diagnostics = conv.painting.diagnostics;
  auto fit = CheckFit(conv.painting, options);
  conv.diagnostics.insert(conv.diagnostics.end(), fit.begin(), fit.end());
  if (conv.Failed()) return conv;

  conv.bytes = EncodeCrunched(conv.painting, options.destRow, options.lastRow, options.exactAttributes);
  auto internal = [&](const std::string& m) {
    conv.diagnostics.push_back({Severity::Error, 0, m});
  };
  if (conv.bytes.size() > std::numeric_limits<uint16_t>::max()) {
    internal("the screen needs " + std::to_string(conv.bytes.size()) + " bytes, more than 65535");
    return conv;
  }
  // Decode the result and compare it with the painting, so that an encoder fault can
  // never reach a program's screen.
  std::vector<DecodedCell> page;
  if (DecodeCrunched(conv.bytes, options.destRow, &page) != conv.bytes.size() ||
      conv.bytes.empty() || conv.bytes.back() != kCodeNewLine) {
    internal("encoder fault: the bytes do not end on a complete new-line code");
    return conv;
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    int len = conv.painting.RowLength(r);
    for (int c = 1; c <= kScreenColumns; ++c) {
      const DecodedCell& d = page[static_cast<size_t>((r - 1) * kScreenColumns + c - 1)];
      PaintedCell p = conv.painting.At(r, c);
      bool ok = c > len ? !d.touched
                        : d.touched && (p.written ? LooksSame(d.ch, d.attr, p.ch, p.attr)
                                                  : LooksSame(d.ch, d.attr, ' ', 0x00));
      if (!ok) {
        internal("encoder fault: row " + std::to_string(r) + " column " + std::to_string(c) +
                 " does not decode as painted");
        return conv;
      }
    }
  }
  return conv;
}

std::string GenerateScreenSource(const std::string& name, std::span<const uint8_t> bytes,
                                 const std::string& sourceName) {
  std::string s;
  s += "// Generated by ans2crunch from " + sourceName + "; edit the art, not this file.\n";
  s += "#include \"screens.h\"\n\nnamespace {\n";
  s += "const uint8_t k" + name + "Bytes[" + std::to_string(bytes.size()) + "] = {";
  char buf[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    s += (i % 16 == 0) ? "\n    " : " ";
    std::snprintf(buf, sizeof buf, "0x%02x,", bytes[i]);
    s += buf;
  }
  s += "\n};\n}  // namespace\n\n";
  s += "const CrunchedScreen " + name + " = {k" + name + "Bytes, " + std::to_string(bytes.size()) +
       "};\n";
  return s;
}

std::string FormatDiagnostic(const std::string& fileName, const Diagnostic& d) {
  std::string s = fileName;
  if (d.line > 0) s += ":" + std::to_string(d.line);
  s += d.severity == Severity::Error ? ": error: " : ": warning: ";
  return s + d.message;
}

}  // namespace ansi
