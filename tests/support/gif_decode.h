// Reads an animated GIF back for the tests (giflib): every frame as the viewer shows
// it, composed onto the canvas, with its delay and the colours it was written with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DecodedGifFrame {
  std::vector<uint32_t> pixels;  // the whole canvas after this frame, 0xFFRRGGBB
  std::vector<uint8_t> palette;  // the colour table this frame used, 3 bytes an entry
  bool localPalette = false;
  long indicesPastTable = 0;     // pixels (and a transparent index) past the end of the colour table
  int delay = 0;                 // hundredths of a second
  int left = 0, top = 0, width = 0, height = 0;  // the part of the canvas the frame wrote
};

struct DecodedGif {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  int loops = -1;  // the NETSCAPE loop count (0: for ever); -1 without one
  std::vector<DecodedGifFrame> frames;

  long TotalDelay() const;
};

DecodedGif DecodeGif(const std::string& path);

// A PNG as 0xFFRRGGBB pixels; empty on failure.
std::vector<uint32_t> ReadPngPixels(const std::string& path, int* width, int* height);
