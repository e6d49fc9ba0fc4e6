#include "gif_file.h"

#include <cgif.h>

#include <algorithm>
#include <cstdio>

#include "host_message.h"

GifFile::~GifFile() { Close(); }

bool GifFile::Open(const std::string& path, const CaptureFrame& first) {
  Close();
  failed_ = false;
  path_ = path;
  width_ = first.width;
  height_ = first.height;
  globalPalette_ = first.palette;
  CGIF_Config config{};
  config.pGlobalPalette = globalPalette_.data();
  config.path = path_.c_str();
  config.attrFlags = CGIF_ATTR_IS_ANIMATED;
  config.width = static_cast<uint16_t>(width_);
  config.height = static_cast<uint16_t>(height_);
  config.numGlobalPaletteEntries = static_cast<uint16_t>(globalPalette_.size() / 3);
  config.numLoops = CGIF_INFINITE_LOOP;
  gif_ = cgif_newgif(&config);
  if (!gif_) {
    HostMessage("%s: cannot write the GIF", EscapedText(path_).c_str());
    failed_ = true;
  }
  return gif_ != nullptr;
}

bool GifFile::Add(const CaptureFrame& frame, uint64_t delay) {
  if (!gif_ || frame.width != width_ || frame.height != height_) return false;
  // libcgif reads these through non-const pointers but does not change them.
  std::vector<uint8_t>& pixels = const_cast<std::vector<uint8_t>&>(frame.pixels);
  std::vector<uint8_t>& palette = const_cast<std::vector<uint8_t>&>(frame.palette);
  do {
    CGIF_FrameConfig config{};
    config.pImageData = pixels.data();
    if (palette != globalPalette_) {
      config.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
      config.pLocalPalette = palette.data();
      config.numLocalPaletteEntries = static_cast<uint16_t>(palette.size() / 3);
    }
    // Only the rectangle that changed is written: libcgif compares the colours, so a
    // palette change writes the whole frame. (Its transparency saving is not used: for
    // a table of fewer than 256 colours it picks a transparent index past the table.)
    config.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
    uint64_t part = std::min(delay, kMaxGifDelay);
    config.delay = static_cast<uint16_t>(part);
    delay -= part;
    if (cgif_addframe(gif_, &config) != CGIF_OK) {
      HostMessage("%s: cannot write the GIF", EscapedText(path_).c_str());
      cgif_close(gif_);
      gif_ = nullptr;
      failed_ = true;
      return false;
    }
  } while (delay > 0);
  return true;
}

bool GifFile::Close() {
  if (!gif_) return !failed_;
  int result = cgif_close(gif_);
  gif_ = nullptr;
  if (result != CGIF_OK) HostMessage("%s: cannot write the GIF", EscapedText(path_).c_str());
  return result == CGIF_OK;
}
