/*
 * Scales a 32-bit screen image to an output size in two passes and redraws only what changed. Taps
 * gives each output column or row a source index and a 0-256 weight for its right or lower
 * neighbour. ScaleRow widens one source row into rows_ (outW_ by srcH_), and BlendRow mixes two of
 * those rows into out_. Update compares the image with its stored copy, rescales only the source
 * rows that differ, re-blends the output rows that read them, and reports that span.
 */
#include "sdl/scaler.h"

#include <algorithm>
#include <cstring>

namespace {

// Mixes b into a by w/256 with rounding. Red and blue share one multiply because each product
// stays below the next channel's bits, and alpha is forced opaque.
inline uint32_t Blend(uint32_t a, uint32_t b, int w) {
  if (w == 0) return a;
  const uint32_t wb = static_cast<uint32_t>(w), wa = 256 - wb;
  uint32_t rb = ((a & 0xFF00FF) * wa + (b & 0xFF00FF) * wb + 0x800080) >> 8 & 0xFF00FF;
  uint32_t g = ((a & 0x00FF00) * wa + (b & 0x00FF00) * wb + 0x008000) >> 8 & 0x00FF00;
  return 0xFF000000u | rb | g;
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::Taps(int source, int output) {
  std::vector<Tap> taps(static_cast<size_t>(output));
  const int64_t s = source, o = output;
  for (int64_t i = 0; i < o; ++i) {
    Tap& t = taps[static_cast<size_t>(i)];
    if (o < s) {
      // Shrinking (a window smaller than the screen): the source pixel at the centre.
      t = {static_cast<int>((2 * i + 1) * s / (2 * o)), 0};
      continue;
    }
    // Output pixel i covers [i*s, (i+1)*s) in units of 1/o source pixel.
    int64_t first = i * s / o;
    int64_t boundary = (first + 1) * o;
    int64_t end = (i + 1) * s;
    // The weight is the part of the span past the boundary, in 256ths. For example, s=320, o=800
    // and i=2 cover [640,960), with first 0 and boundary 800, so the weight is (160*256+160)/320 =
    // 128.
    int weight = end <= boundary ? 0 : static_cast<int>(((end - boundary) * 256 + s / 2) / s);
    // The last source pixel has no neighbour, so index+1 is never read past the row.
    if (first + 1 >= s) weight = 0;
    t = {static_cast<int>(first), weight};
  }
  return taps;
}

void PictureScaler::ScaleRow(int y) {
  const uint32_t* src = source_.data() + static_cast<size_t>(y) * srcW_;
  uint32_t* dst = rows_.data() + static_cast<size_t>(y) * outW_;
  for (int x = 0; x < outW_; ++x) {
    const Tap& t = tapsX_[static_cast<size_t>(x)];
    dst[x] = t.weight ? Blend(src[t.index], src[t.index + 1], t.weight) : src[t.index];
  }
}

void PictureScaler::BlendRow(int y) {
  const Tap& t = tapsY_[static_cast<size_t>(y)];
  const uint32_t* a = rows_.data() + static_cast<size_t>(t.index) * outW_;
  uint32_t* dst = out_.data() + static_cast<size_t>(y) * outW_;
  if (t.weight == 0) {
    std::memcpy(dst, a, static_cast<size_t>(outW_) * 4);
    return;
  }
  const uint32_t* b = a + outW_;
  for (int x = 0; x < outW_; ++x) dst[x] = Blend(a[x], b[x], t.weight);
}

void PictureScaler::Update(const ScreenImage& image, int outW, int outH, int* first, int* end) {
  const int w = image.width, h = image.height;
  const size_t rowPixels = static_cast<size_t>(w);
  bool all = w != srcW_ || h != srcH_ || outW != outW_ || outH != outH_;
  if (all) {
    srcW_ = w;
    srcH_ = h;
    outW_ = outW;
    outH_ = outH;
    tapsX_ = Taps(w, outW);
    tapsY_ = Taps(h, outH);
    source_.assign(image.pixels, image.pixels + rowPixels * static_cast<size_t>(h));
    rows_.assign(static_cast<size_t>(outW) * static_cast<size_t>(h), 0);
    out_.assign(static_cast<size_t>(outW) * static_cast<size_t>(outH), 0);
  }
  // Which source rows changed, and their scaled rows with them.
  std::vector<bool> dirty(static_cast<size_t>(h), all);
  for (int y = 0; y < h; ++y) {
    const uint32_t* now = image.pixels + rowPixels * static_cast<size_t>(y);
    uint32_t* was = source_.data() + rowPixels * static_cast<size_t>(y);
    if (!all && std::memcmp(now, was, rowPixels * 4) == 0) continue;
    std::memcpy(was, now, rowPixels * 4);
    dirty[static_cast<size_t>(y)] = true;
    ScaleRow(y);
  }
  *first = outH;
  *end = 0;
  for (int y = 0; y < outH; ++y) {
    const Tap& t = tapsY_[static_cast<size_t>(y)];
    // An output row is redrawn when either source row it reads was rescaled; ScaleRow has already
    // refreshed rows_ for those rows.
    bool changed = dirty[static_cast<size_t>(t.index)] || (t.weight && dirty[static_cast<size_t>(t.index) + 1]);
    if (!changed) continue;
    BlendRow(y);
    *first = std::min(*first, y);
    *end = y + 1;
  }
  // With nothing changed, first stays outH and end stays 0; both become 0 so the caller sees an
  // empty span.
  if (*first >= *end) *first = *end = 0;
}
