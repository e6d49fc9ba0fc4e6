/*
 * Decodes a whole GIF with giflib's DGifSlurp, then replays its frames in order onto one canvas of
 * opaque 0xFFRRGGBB pixels, keeping a full copy of the canvas after each frame together with its
 * delay, position, colour table and count of indices past that table. The loop count comes from a
 * NETSCAPE2.0 block if one is present. ReadPngPixels decodes a PNG through libpng's simplified API
 * into the same pixel form.
 */
#include "gif_decode.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>

long DecodedGif::TotalDelay() const {
  long sum = 0;
  for (const DecodedGifFrame& f : frames) sum += f.delay;
  return sum;
}

DecodedGif DecodeGif(const std::string& path) {
  DecodedGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    out.error = GifErrorString(error);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    out.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  // The canvas starts opaque black and is never reset between frames; only background disposal
  // clears a frame's rectangle.
  size_t area = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
  std::vector<uint32_t> canvas(area, 0xFF000000u);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      // The NETSCAPE2.0 block is followed by a sub-block whose bytes 1 and 2 hold the loop count
      // low byte first: bytes 1, 0x2C, 0x01 give 300.
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 && std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 &&
          e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount >= 3)
        out.loops = image.ExtensionBlocks[e + 1].Bytes[1] | image.ExtensionBlocks[e + 1].Bytes[2] << 8;
    }
    // The transparent index is preset to none, so a frame without a control block draws every
    // pixel in its table.
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // A local colour table wins over the global one; with neither, no pixel is drawn and every
    // index counts as past the table.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    DecodedGifFrame f;
    f.localPalette = image.ImageDesc.ColorMap != nullptr;
    f.delay = gcb.DelayTime;
    f.left = image.ImageDesc.Left;
    f.top = image.ImageDesc.Top;
    f.width = image.ImageDesc.Width;
    f.height = image.ImageDesc.Height;
    if (map)
      for (int c = 0; c < map->ColorCount; ++c) {
        f.palette.push_back(map->Colors[c].Red);
        f.palette.push_back(map->Colors[c].Green);
        f.palette.push_back(map->Colors[c].Blue);
      }
    int tableSize = map ? map->ColorCount : 0;
    // A transparent index past the table counts once, added to the count of pixel indices past it.
    if (gcb.TransparentColor != NO_TRANSPARENT_COLOR && gcb.TransparentColor >= tableSize) ++f.indicesPastTable;
    for (int i2 = 0; i2 < f.width * f.height; ++i2)
      if (image.RasterBits[i2] >= tableSize) ++f.indicesPastTable;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        int cx = f.left + x, cy = f.top + y;
        // Pixels to the right of or below the logical screen are dropped.
        if (cx >= out.width || cy >= out.height) continue;
        int index = image.RasterBits[y * f.width + x];
        // Transparent pixels and indices outside the table leave the canvas as the earlier frames
        // made it.
        if (index == gcb.TransparentColor || !map || index >= map->ColorCount) continue;
        size_t at = static_cast<size_t>(cy) * static_cast<size_t>(out.width) + static_cast<size_t>(cx);
        const GifColorType& c = map->Colors[index];
        canvas[at] = 0xFF000000u | static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
      }
    }
    // The copy is taken before disposal, so a DISPOSE_BACKGROUND frame appears drawn in its own
    // copy and cleared only in the frames after it.
    f.pixels = canvas;
    // Frames that ask to be cleared afterwards go back to the background.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND)
      for (int y = f.top; y < f.top + f.height && y < out.height; ++y)
        for (int x = f.left; x < f.left + f.width && x < out.width; ++x)
          canvas[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = 0xFF000000u;
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  out.ok = true;
  return out;
}

std::vector<uint32_t> ReadPngPixels(const std::string& path, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Each failure returns an empty vector and leaves width and height unwritten.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  // Alpha is forced to 0xFF, matching the opaque pixels DecodeGif produces.
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return pixels;
}
