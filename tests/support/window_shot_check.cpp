// Checks a screenshot of the window against what the headless frontend drew.
//
//   window_shot_check SHOT.png EXPECTED.png...   0 when SHOT shows one of the EXPECTED
//       screens (each a headless screenshot: 320x200 or 720x400) exactly as the window
//       scales it, in its 4:3 place with black bars round it
//   window_shot_check --moving A.png B.png        0 when two shots differ and neither
//       is blank
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screen_render.h"
#include "presenter.h"
#include "scaler.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB
};

bool ReadPng(const char* path, Picture* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "%s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", path, image.message);
    return false;
  }
  for (uint32_t& p : out->pixels) p |= 0xFF000000u;
  return true;
}

// Pixels of `shot` that differ from `expected` as the window shows it.
long Mismatches(const Picture& shot, const Picture& expected) {
  static ScreenImage screen;
  if (expected.width > kMaxScreenWidth || expected.height > kMaxScreenHeight) return -1;
  screen.width = expected.width;
  screen.height = expected.height;
  std::memcpy(screen.pixels, expected.pixels.data(), expected.pixels.size() * 4);
  SDL_Rect pic = PictureRect(shot.width, shot.height);
  PictureScaler scaler;
  int first, end;
  scaler.Update(screen, pic.w, pic.h, &first, &end);
  long wrong = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      uint32_t got = shot.pixels[static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)];
      bool inside = x >= pic.x && x < pic.x + pic.w && y >= pic.y && y < pic.y + pic.h;
      uint32_t want = inside ? scaler.pixels()[(y - pic.y) * pic.w + (x - pic.x)] : 0xFF000000u;
      if (got != want) ++wrong;
    }
  }
  return wrong;
}

bool Blank(const Picture& p) {
  for (uint32_t px : p.pixels)
    if (px != p.pixels[0]) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--moving") == 0) {
    Picture a, b;
    if (!ReadPng(argv[2], &a) || !ReadPng(argv[3], &b)) return 2;
    if (Blank(a) || Blank(b)) {
      std::printf("a shot is blank\n");
      return 1;
    }
    if (a.pixels == b.pixels) {
      std::printf("the two shots are the same\n");
      return 1;
    }
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SHOT.png EXPECTED.png... | --moving A.png B.png\n", argv[0]);
    return 2;
  }
  Picture shot;
  if (!ReadPng(argv[1], &shot)) return 2;
  long best = -1;
  for (int i = 2; i < argc; ++i) {
    Picture expected;
    if (!ReadPng(argv[i], &expected)) return 2;
    long wrong = Mismatches(shot, expected);
    if (wrong == 0) {
      std::printf("%s shows %s\n", argv[1], argv[i]);
      return 0;
    }
    if (wrong > 0 && (best < 0 || wrong < best)) best = wrong;
  }
  std::printf("%s (%dx%d) shows none of the expected screens; %ld pixels differ from the nearest\n", argv[1],
              shot.width, shot.height, best);
  return 1;
}
