// Checks the files the window's capture keys wrote, for capture_window_e2e.sh.
//
//   capture_window_check gif FILE.gif WIDTH HEIGHT   0 when the GIF has frames of that
//       size, at least two, each shown 2 hundredths or more, every index in its table
//   capture_window_check ans FILE.ans PAGE.text      0 when the .ans file reads back
//       (as ans2crunch --exact reads it) to exactly the 4000 bytes of the page
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ansi_convert.h"
#include "crunch_reference.h"
#include "gif_decode.h"

namespace {

std::vector<uint8_t> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CheckGif(const char* path, int width, int height) {
  DecodedGif gif = DecodeGif(path);
  if (!gif.ok) return std::printf("%s: %s\n", path, gif.error.c_str()), 1;
  if (gif.width != width || gif.height != height)
    return std::printf("%s: %dx%d, not %dx%d\n", path, gif.width, gif.height, width, height), 1;
  if (gif.frames.size() < 2) return std::printf("%s: %zu frames\n", path, gif.frames.size()), 1;
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    if (gif.frames[i].delay < 2) return std::printf("%s: frame %zu shown %d hundredths\n", path, i, gif.frames[i].delay), 1;
    if (gif.frames[i].indicesPastTable) return std::printf("%s: frame %zu has indices past its table\n", path, i), 1;
  }
  std::printf("%zu frames, %.2f s\n", gif.frames.size(), static_cast<double>(gif.TotalDelay()) / 100);
  return 0;
}

int CheckAns(const char* path, const char* textPath) {
  std::vector<uint8_t> file = Read(path), page = Read(textPath);
  if (page.size() != 4000) return std::printf("%s: not a 4000-byte page\n", textPath), 1;
  ansi::ConvertOptions options;
  options.exactAttributes = true;
  ansi::Conversion conv = ansi::ConvertAnsi(file, options);
  for (const auto& d : conv.diagnostics) std::printf("%s\n", ansi::FormatDiagnostic(path, d).c_str());
  if (conv.Failed()) return 1;
  crunch_reference::Decoded decoded = crunch_reference::Decode(conv.bytes.data(), conv.bytes.size(), 1);
  int wrong = 0;
  for (size_t i = 0; i < 2000; ++i) {
    const crunch_reference::Cell& cell = decoded.page[i];
    if (cell.ch != page[i * 2] || cell.attr != page[i * 2 + 1]) ++wrong;
  }
  if (wrong) return std::printf("%s: %d cells differ from %s\n", path, wrong, textPath), 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "gif") == 0) return CheckGif(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc == 4 && std::strcmp(argv[1], "ans") == 0) return CheckAns(argv[2], argv[3]);
  std::fprintf(stderr, "usage: capture_window_check gif FILE.gif W H | ans FILE.ans PAGE.text\n");
  return 2;
}
