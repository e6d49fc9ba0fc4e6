/*
 * Scales a screen image with per-axis taps: each output pixel copies one source pixel or blends it
 * with the next by a weight in 256ths. Update keeps a copy of the last image and rescales only the
 * source rows that differ. It then rebuilds only the output rows that read a changed source row
 * and reports their range. Any change of source or output size rebuilds the taps and buffers and
 * redoes everything.
 */
#include "scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Red and blue are weighted in one multiply, since the 0xFF00FF mask leaves spare bits above each;
// green is weighted apart. The weights add to 256, so nothing overflows 32 bits. Example: red 255
// and 0 at w=64 gives (255*192+128)>>8 = 191.
inline uint32_t Blend(uint32_t a, uint32_t b, int w) {
  if (w == 0) return a;
  const uint32_t wb = static_cast<uint32_t>(w), wa = 256 - wb;
  uint32_t rb = ((a & 0xFF00FF) * wa + (b & 0xFF00FF) * wb + 0x800080) >> 8 & 0xFF00FF;
  uint32_t g = ((a & 0x00FF00) * wa + (b & 0x00FF00) * wb + 0x008000) >> 8 & 0x00FF00;
  return 0xFF000000u | rb | g;
}

// dst = Blend(a, b, w) for n pixels, w in 1..255.
void BlendPixels(const uint32_t* a, const uint32_t* b, uint32_t* dst, int n, int w) {
  int x = 0;
#if defined(__SSE2__)
  // Per channel (a*(256-w) + b*w + 128) >> 8 in 16-bit lanes; the sums stay below 65,536.
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i half = _mm_set1_epi16(128);
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4) {
    __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)),
                               half);
    __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)),
                               half);
    __m128i packed = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(packed, alpha));
  }
#endif
  for (; x < n; ++x) dst[x] = Blend(a[x], b[x], w);
}

}  // namespace

// Example, 200 rows to 300: for i = 1, first = 0, boundary = 300 and end = 400, so the 100 units
// past the boundary give weight (100*256+100)/200 = 128, half row 0 and half row 1. For 320 to
// 960, end never passes the boundary, so every tap has weight 0 and index i/3.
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
    int weight = end <= boundary ? 0 : static_cast<int>(((end - boundary) * 256 + s / 2) / s);
    // The last source pixel has no next one, so its taps never blend; a blending tap's index + 1
    // therefore stays inside the row.
    if (first + 1 >= s) weight = 0;
    t = {static_cast<int>(first), weight};
  }
  return taps;
}

void PictureScaler::Replicate(const uint32_t* src, uint32_t* dst) const {
  int i = 0;
#if defined(__SSE2__)
  // The usual whole factors, four source pixels at a time.
  if (uniformRepeat_ >= 2 && uniformRepeat_ <= 4) {
    // Each step turns four source pixels into 4 * uniformRepeat_ output pixels; the scalar loop
    // below finishes the rest with the same counts.
    for (; i + 4 <= srcW_; i += 4, dst += 4 * uniformRepeat_) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      __m128i* d = reinterpret_cast<__m128i*>(dst);
      if (uniformRepeat_ == 2) {
        _mm_storeu_si128(d, _mm_unpacklo_epi32(p, p));
        _mm_storeu_si128(d + 1, _mm_unpackhi_epi32(p, p));
      } else if (uniformRepeat_ == 3) {
        _mm_storeu_si128(d, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128(d + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128(d + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));
      } else {
        _mm_storeu_si128(d, _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 0, 0, 0)));
        _mm_storeu_si128(d + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_storeu_si128(d + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_storeu_si128(d + 3, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 3)));
      }
    }
  }
#endif
  for (; i < srcW_; ++i) {
    const uint32_t p = src[i];
    for (int k = repeatX_[static_cast<size_t>(i)]; k > 0; --k) *dst++ = p;
  }
}

// Fills row y of rows_ across by tapsX_; it is called only when repeatX_ is empty.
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
  if (t.weight == 0 && !repeatX_.empty()) {
    // Repeated straight from the source: no scaled copy of the row to go through.
    Replicate(source_.data() + static_cast<size_t>(t.index) * srcW_, dst);
    return;
  }
  if (t.weight == 0) {
    std::memcpy(dst, a, static_cast<size_t>(outW_) * 4);
    return;
  }
  // Each output column here copies one source column, so blending the two source rows at source
  // width and then repeating them gives the same pixels as blending two scaled rows.
  if (!repeatX_.empty()) {
    const uint32_t* sa = source_.data() + static_cast<size_t>(t.index) * srcW_;
    BlendPixels(sa, sa + srcW_, blended_.data(), srcW_, t.weight);
    Replicate(blended_.data(), dst);
    return;
  }
  // Row t.index + 1 of rows_ exists, because a blending tap never points at the last source row.
  BlendPixels(a, a + outW_, dst, outW_, t.weight);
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
    repeatX_.clear();
    // repeatX_[j] counts the output columns that copy source column j. For example, 320 to 960
    // gives 3 for each column, and uniformRepeat_ becomes 3. Shrinking never builds it.
    if (outW >= w && std::all_of(tapsX_.begin(), tapsX_.end(), [](const Tap& t) { return t.weight == 0; })) {
      repeatX_.assign(static_cast<size_t>(w), 0);
      for (const Tap& t : tapsX_) ++repeatX_[static_cast<size_t>(t.index)];
    }
    uniformRepeat_ = 0;
    if (!repeatX_.empty() && std::all_of(repeatX_.begin(), repeatX_.end(), [&](int r) { return r == repeatX_[0]; }))
      uniformRepeat_ = repeatX_[0];
    blended_.assign(static_cast<size_t>(w), 0);
    source_.assign(image.pixels, image.pixels + rowPixels * static_cast<size_t>(h));
    rows_.assign(static_cast<size_t>(outW) * static_cast<size_t>(h), 0);
    out_.assign(static_cast<size_t>(outW) * static_cast<size_t>(outH), 0);
  }
  // Which source rows changed, and their scaled rows with them.
  std::vector<uint8_t>& dirty = dirty_;
  dirty.assign(static_cast<size_t>(h), all);
  for (int y = 0; y < h; ++y) {
    const uint32_t* now = image.pixels + rowPixels * static_cast<size_t>(y);
    uint32_t* was = source_.data() + rowPixels * static_cast<size_t>(y);
    if (!all && std::memcmp(now, was, rowPixels * 4) == 0) continue;
    std::memcpy(was, now, rowPixels * 4);
    dirty[static_cast<size_t>(y)] = true;
    if (repeatX_.empty()) ScaleRow(y);  // repeated rows are made from the source as needed
  }
  *first = outH;
  *end = 0;
  for (int y = 0; y < outH; ++y) {
    const Tap& t = tapsY_[static_cast<size_t>(y)];
    // An output row is redone when its source row changed or, if it blends, when the row below
    // changed; other rows keep their pixels in out_.
    bool changed = dirty[static_cast<size_t>(t.index)] || (t.weight && dirty[static_cast<size_t>(t.index) + 1]);
    if (!changed) continue;
    BlendRow(y);
    *first = std::min(*first, y);
    *end = y + 1;
  }
  if (*first >= *end) *first = *end = 0;
}
