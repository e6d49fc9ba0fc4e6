// Enlarges the rendered screen to the window's 4:3 picture with sharp pixels: every
// output pixel takes the colours of the one or two source pixels it covers, in
// proportion to the area it covers of each (so a pixel is a crisp block whose edge may
// be one blended pixel wide, never mush). Rows are scaled once and only where the
// screen changed, so a blinking cursor costs a few rows, not the whole picture.
#pragma once
#include <cstdint>
#include <vector>

#include "screen_render.h"

class PictureScaler {
 public:
  // Scales `image` to outW x outH. Returns the range of output rows that changed since
  // the last call, [*first, *end) (empty when nothing did).
  void Update(const ScreenImage& image, int outW, int outH, int* first, int* end);

  const uint32_t* pixels() const { return out_.data(); }
  int width() const { return outW_; }
  int height() const { return outH_; }

  // Where output pixel `o` of an axis from `source` to `output` pixels takes its
  // colour: source pixel `index`, blended with the next one by `weight`/256.
  struct Tap {
    int index;
    int weight;
  };
  static std::vector<Tap> Taps(int source, int output);

 private:
  void ScaleRow(int sourceRow);
  void BlendRow(int outRow);
  // Across the row by whole repeats of each source pixel (no blended columns).
  void Replicate(const uint32_t* src, uint32_t* dst) const;

  int srcW_ = 0, srcH_ = 0, outW_ = 0, outH_ = 0;
  std::vector<uint32_t> source_;  // the screen as last scaled
  std::vector<uint32_t> rows_;    // each source row scaled across
  std::vector<uint32_t> out_;
  std::vector<Tap> tapsX_, tapsY_;
  // When no output column blends two source pixels (320 to 960 is exactly three each),
  // how many output pixels each source pixel fills. A row that blends two source rows is
  // then blended at the source's width and repeated across, the same pixels for a third
  // of the work.
  std::vector<int> repeatX_;
  int uniformRepeat_ = 0;  // the one count when every source pixel fills as many
  std::vector<uint32_t> blended_;  // one source row's width
  std::vector<uint8_t> dirty_;     // source rows changed in this update
};
