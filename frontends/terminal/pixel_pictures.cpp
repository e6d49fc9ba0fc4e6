/*
 * Renders the 320x200 mode 13h screen as a sixel or a kitty graphics picture, both through the
 * DAC's colours from DacColours. Sixel output scales by nearest pixel and lets libsixel encode it,
 * its bytes gathered through a callback. Kitty output is 24-bit RGB, zlib-compressed,
 * base64-encoded and sent in chunks. The pixel buffers are static and reused by every call.
 */
#include "pixel_pictures.h"

#include <sixel/sixel.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "screen_render.h"

namespace {

// libsixel's write callback: `priv` is the string given to sixel_output_new, and returning `size`
// reports every byte as taken.
int CollectSixel(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
  return size;
}

// Base64 with '=' padding: one trailing byte 0x4D gives "TQ==", two trailing bytes give three
// digits and one '='.
void AppendBase64(const uint8_t* data, size_t size, std::string* out) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    uint32_t v = static_cast<uint32_t>(data[i]) << 16 | static_cast<uint32_t>(data[i + 1]) << 8 | data[i + 2];
    out->push_back(kDigits[v >> 18]);
    out->push_back(kDigits[(v >> 12) & 63]);
    out->push_back(kDigits[(v >> 6) & 63]);
    out->push_back(kDigits[v & 63]);
  }
  if (i < size) {
    uint32_t v = static_cast<uint32_t>(data[i]) << 16 | (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0);
    out->push_back(kDigits[v >> 18]);
    out->push_back(kDigits[(v >> 12) & 63]);
    out->push_back(i + 1 < size ? kDigits[(v >> 6) & 63] : '=');
    out->push_back('=');
  }
}

}  // namespace

bool AppendSixelPicture(const VgaState& vga, int width, int height, std::string* out) {
  // Each of the picture's pixels is the screen's pixel it falls in.
  static std::vector<uint8_t> scaled;
  // At most eight times the screen each way, which bounds the scaled buffer to 2560x1600 bytes.
  width = std::clamp(width, 1, 320 * 8);
  height = std::clamp(height, 1, 200 * 8);
  scaled.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Nearest source row and column: at 640x400, rows 0 and 1 both read source row 0, and columns
    // 0 and 1 both read source column 0.
    const uint8_t* src = vga.graphics + (y * 200 / height) * 320;
    uint8_t* dst = scaled.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) dst[x] = src[x * 320 / width];
  }
  unsigned char palette[768];
  const uint32_t* colours = DacColours(vga);
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = static_cast<unsigned char>(colours[i] >> 16);
    palette[i * 3 + 1] = static_cast<unsigned char>(colours[i] >> 8);
    palette[i * 3 + 2] = static_cast<unsigned char>(colours[i]);
  }
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  // The dither is made only if the output was; each is released when non-null, so a failure part
  // way frees what was made.
  bool ok = SIXEL_SUCCEEDED(sixel_output_new(&output, CollectSixel, out, nullptr)) &&
            SIXEL_SUCCEEDED(sixel_dither_new(&dither, 256, nullptr));
  if (ok) {
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    ok = SIXEL_SUCCEEDED(sixel_encode(scaled.data(), width, height, 1, dither, output));
  }
  if (dither) sixel_dither_unref(dither);
  if (output) sixel_output_unref(output);
  return ok;
}

void AppendKittyPicture(const VgaState& vga, int columns, int rows, std::string* out) {
  static std::vector<uint8_t> rgb(320 * 200 * 3);
  const uint32_t* colours = DacColours(vga);
  for (int i = 0; i < 320 * 200; ++i) {
    uint32_t c = colours[vga.graphics[i]];
    rgb[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(c >> 16);
    rgb[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>(c >> 8);
    rgb[static_cast<size_t>(i) * 3 + 2] = static_cast<uint8_t>(c);
  }
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(size);
  // Level 1 is zlib's fastest; `size` comes back as the packed length, and on failure nothing is
  // appended.
  if (compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), 1) != Z_OK) return;
  std::string data;
  AppendBase64(packed.data(), size, &data);
  // The data goes in chunks of at most 4096 bytes; the first carries the keys.
  constexpr size_t kChunk = 4096;
  // `at == 0` sends one command even for empty data, which the break below ends. With 10000 base64
  // bytes, chunks start at 0, 4096 and 8192, the last marked m=0.
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    bool last = at + kChunk >= data.size();
    out->append("\x1b_G");
    if (at == 0) {
      out->append("a=T,f=24,o=z,s=320,v=200,i=1,p=1,q=2,C=1,c=" + std::to_string(columns) +
                  ",r=" + std::to_string(rows) + ",");
    }
    out->append(last ? "m=0;" : "m=1;");
    out->append(data, at, kChunk);
    out->append("\x1b\\");
    if (data.empty()) break;
  }
}

void AppendKittyRemoval(std::string* out) { out->append("\x1b_Ga=d,d=I,i=1,q=2\x1b\\"); }
