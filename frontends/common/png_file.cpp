/*
 * Encodes a ScreenImage as an 8-bit RGB, non-interlaced PNG through libpng, converting one row at
 * a time and reporting failures to open or encode through HostMessage.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host_message.h"

bool WritePng(const char* path, const ScreenImage& image) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    HostMessage("%s: %s", EscapedText(path).c_str(), std::strerror(errno));
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  // One buffer of three bytes a pixel, refilled for every row.
  std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
  // libpng reports encoding or write errors by jumping back here; the structs and file are then
  // released and false returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    HostMessage("%s: cannot write PNG", EscapedText(path).c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const uint32_t* src = image.pixels + y * image.width;
    for (int x = 0; x < image.width; ++x) {
      // Alpha, the top byte, is dropped; red, green and blue come from bits 16-23, 8-15 and 0-7.
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the file only at fclose, so a failure there also means an incomplete
  // PNG.
  return std::fclose(f) == 0;
}
