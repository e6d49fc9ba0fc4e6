// One picture of an animated capture: the screen as the monitor shows it at a moment,
// as palette indices. Mode 13h is indexed already (the framebuffer's bytes into the
// DAC); text mode shows at most its 16 text colours, so the rendered picture maps back
// onto them without any colour reduction.
#pragma once
#include <cstdint>
#include <vector>

#include "vga.h"

struct CaptureFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;   // width x height indices, row by row
  std::vector<uint8_t> palette;  // 8-bit red, green, blue an entry: 256 in mode 13h, 16 in text mode

  bool operator==(const CaptureFrame&) const = default;
};

constexpr int kMaxCaptureScale = 4;

// The picture at machine time `now` (the blink and cursor phases of text mode), each
// pixel `scale` x `scale` (1 to kMaxCaptureScale).
void TakeCaptureFrame(const VgaState& vga, uint64_t now, int scale, CaptureFrame* frame);
