// Writes capture frames into an animated GIF (libcgif). The canvas and the global
// colour table are the first frame's; a frame whose palette differs from it (a fade
// step) carries its own local table. A frame is written as the rectangle whose colours
// changed since the one before, so a palette change redraws the whole frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "capture_frame.h"

struct st_gif;

// The longest delay one GIF frame can hold, in hundredths of a second.
constexpr uint64_t kMaxGifDelay = 65535;

class GifFile {
 public:
  GifFile() = default;
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;
  ~GifFile();

  // Starts the file for frames the size of `first` (which is not written yet). False,
  // with a message on standard error, when it cannot be made.
  bool Open(const std::string& path, const CaptureFrame& first);
  // Adds a frame shown for `delay` hundredths (longer than kMaxGifDelay is split into
  // more frames). The frame must be the size of the first.
  bool Add(const CaptureFrame& frame, uint64_t delay);
  // Finishes the file; false, with a message, when it could not be written whole
  // (also when it could not be opened, or a frame failed).
  bool Close();

  bool IsOpen() const { return gif_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  st_gif* gif_ = nullptr;
  std::string path_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> globalPalette_;
  bool failed_ = false;
};
