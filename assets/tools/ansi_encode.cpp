#include "ansi_encode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace ansi {

namespace {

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

}  // namespace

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

}  // namespace ansi
