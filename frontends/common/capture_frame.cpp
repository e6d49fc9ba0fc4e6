/*
 * Turns the emulated screen into one indexed capture frame. TakeCaptureFrame clamps the scale and
 * picks a path by mode: mode 13h copies the framebuffer bytes and expands the 256 DAC entries,
 * while any other mode renders the screen and maps each rendered pixel back to its index among the
 * 16 text colours. Both paths size the frame with SetSize, then write each source row through
 * PutScaledRow, which fills `scale` output rows at once.
 */
#include "capture_frame.h"

#include <algorithm>
#include <memory>

#include "screen_render.h"

namespace {

// Widens a row of indices `scale` times and repeats it `scale` times.
void PutScaledRow(const uint8_t* row, int width, int scale, uint8_t* out) {
  // The first output row is built, then copied to the scale-1 rows below it, so `out` must hold
  // width*scale*scale bytes. With width 320 and scale 2, bytes 0-639 are the widened row and bytes
  // 640-1279 are its copy.
  uint8_t* first = out;
  if (scale == 1) {
    std::copy(row, row + width, out);
  } else {
    for (int x = 0; x < width; ++x, out += scale) std::fill(out, out + scale, row[x]);
  }
  size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(scale);
  for (int k = 1; k < scale; ++k) std::copy(first, first + rowBytes, first + rowBytes * static_cast<size_t>(k));
}

void SetSize(int width, int height, int scale, CaptureFrame* frame) {
  frame->width = width * scale;
  frame->height = height * scale;
  frame->pixels.resize(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height));
}

void TakeGraphics(const VgaState& vga, int scale, CaptureFrame* frame) {
  SetSize(320, 200, scale, frame);
  frame->palette.resize(256 * 3);
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) frame->palette[static_cast<size_t>(i * 3 + k)] = ExpandDacComponent(vga.dac[i][k]);
  // frame->width is already scaled, so y * frame->width * scale is the start of output row
  // y*scale. At scale 2, source row 3 starts at 3*640*2 = 3840, which is output row 6.
  for (int y = 0; y < 200; ++y)
    PutScaledRow(vga.graphics + y * 320, 320, scale,
                 frame->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame->width * scale));
}

void TakeText(const VgaState& vga, uint64_t now, int scale, CaptureFrame* frame) {
  // The renderer draws the picture; its pixels can only be the 16 text colours.
  static const std::unique_ptr<ScreenImage> image = std::make_unique<ScreenImage>();
  RenderScreen(vga, now, image.get());
  uint32_t colours[16];
  TextColours(vga, colours);
  SetSize(image->width, image->height, scale, frame);
  frame->palette.resize(16 * 3);
  for (int i = 0; i < 16; ++i) {
    // Each colour is taken as 0xRRGGBB: bits 16-23 give red, 8-15 green and 0-7 blue.
    frame->palette[static_cast<size_t>(i * 3)] = static_cast<uint8_t>(colours[i] >> 16);
    frame->palette[static_cast<size_t>(i * 3 + 1)] = static_cast<uint8_t>(colours[i] >> 8);
    frame->palette[static_cast<size_t>(i * 3 + 2)] = static_cast<uint8_t>(colours[i]);
  }
  std::vector<uint8_t> row(static_cast<size_t>(image->width));
  // The last colour and its index are cached, so a run of equal pixels costs one compare each
  // instead of a search of the table. Starting at colours[0] with index 0 keeps the cache
  // consistent before the first pixel.
  uint32_t lastColour = colours[0];
  uint8_t lastIndex = 0;
  for (int y = 0; y < image->height; ++y) {
    const uint32_t* src = image->pixels + y * image->width;
    for (int x = 0; x < image->width; ++x) {
      if (src[x] != lastColour) {
        // Equal colours (a fade's blacks) share the first index that has them.
        lastColour = src[x];
        lastIndex = static_cast<uint8_t>(std::find(colours, colours + 16, lastColour) - colours);
      }
      row[static_cast<size_t>(x)] = lastIndex;
    }
    PutScaledRow(row.data(), image->width, scale,
                 frame->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame->width * scale));
  }
}

}  // namespace

void TakeCaptureFrame(const VgaState& vga, uint64_t now, int scale, CaptureFrame* frame) {
  // Scales out of range are pulled in rather than rejected: 0 becomes 1 and 7 becomes 4.
  scale = std::clamp(scale, 1, kMaxCaptureScale);
  if (vga.mode == VideoMode::Graphics320x200) {
    TakeGraphics(vga, scale, frame);
  } else {
    TakeText(vga, now, scale, frame);
  }
}
