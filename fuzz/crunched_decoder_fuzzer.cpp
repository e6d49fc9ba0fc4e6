// DrawCrunchedScreen on any bytes: the first byte picks the destination (0 or 160), the
// rest is the screen. The page must come out as the reference decoder draws it, with
// every cell off the page dropped, and nothing else of the card may change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "crunch_reference.h"
#include "crunched_screen.h"
#include "test_host.h"
#include "vga.h"

namespace {

TestHost host;
VgaState before;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host.Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size - 1 > 0xFFFF) return -1;
  const uint16_t destination = data[0] & 1 ? 160 : 0;
  const uint16_t length = static_cast<uint16_t>(size - 1);
  // The screen in a block of its own size, so a read past its length is caught.
  std::unique_ptr<uint8_t[]> screen(new uint8_t[length]);
  if (length > 0) std::memcpy(screen.get(), data + 1, length);

  // A page that is not blank, so a cell written with what it already held is no excuse.
  for (uint32_t i = 0; i < kTextPageSize; ++i) Vga.text[i] = static_cast<uint8_t>(i * 7 + (data[0] >> 1));
  std::memcpy(&before, &Vga, sizeof Vga);

  DrawCrunchedScreen(screen.get(), destination, length);

  // The whole card as it should be: what it held, with the cells the reference decoder
  // put on the page.
  crunch_reference::Decode(screen.get(), length, destination / 160 + 1, before.text);
  if (std::memcmp(&before, &Vga, sizeof Vga) != 0) {
    for (uint32_t i = 0; i < kTextPageSize; ++i) {
      if (before.text[i] != Vga.text[i]) {
        std::fprintf(stderr, "text byte %u (row %u, column %u): %02x, expected %02x\n", i, i / 160 + 1,
                     i % 160 / 2 + 1, Vga.text[i], before.text[i]);
        break;
      }
    }
    std::fprintf(stderr, "DrawCrunchedScreen differs from the reference decoder\n");
    std::abort();
  }
  return 0;
}
