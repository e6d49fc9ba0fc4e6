// The telnet decoder on any bytes from a caller. The first byte picks how the rest is
// cut into reads; the rest is the stream. The program's bytes, the replies, the window
// size and the terminal type must not depend on where the reads were cut; the terminal
// type is printable; and the program's bytes, encoded for the wire and decoded again,
// come back unchanged (unless they hold a CR before a NUL or LF, which the encoder
// sends as they are and a decoder reads as one Enter: CR NUL NUL is Enter and a NUL).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "telnet_codec.h"

namespace {

struct Result {
  std::string data, reply, terminalType;
  int columns = -1, lines = -1;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "telnet decoder: %s\n", what);
  std::abort();
}

// Decodes `size` bytes in reads of `step` bytes (0: all at once).
Result Run(const uint8_t* in, size_t size, size_t step) {
  TelnetCodec codec;
  Result r;
  r.reply = codec.Opening();
  for (size_t at = 0; at < size;) {
    const size_t n = step == 0 ? size : std::min(step, size - at);
    codec.Decode(in + at, n, &r.data, &r.reply);
    at += n;
    int c, l;
    if (codec.TakeWindowSize(&c, &l)) {
      r.columns = c;
      r.lines = l;
    }
  }
  r.terminalType = codec.terminalType();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t step = data[0] % 8 + 1;
  const uint8_t* in = data + 1;
  size -= 1;
  const Result whole = Run(in, size, 0);
  const Result cut = Run(in, size, step);
  if (whole.data != cut.data) Fail("the program's bytes depend on the reads");
  if (whole.reply != cut.reply) Fail("the replies depend on the reads");
  if (whole.columns != cut.columns || whole.lines != cut.lines) Fail("the window size depends on the reads");
  if (whole.terminalType != cut.terminalType) Fail("the terminal type depends on the reads");
  for (char c : whole.terminalType)
    if (c <= 32 || c >= 127) Fail("the terminal type holds a byte that is not printable");
  if (whole.terminalType.size() > 40) Fail("the terminal type is too long");

  for (size_t i = 0; i + 1 < whole.data.size(); ++i)
    if (whole.data[i] == '\r' && (whole.data[i + 1] == '\0' || whole.data[i + 1] == '\n')) return 0;
  TelnetCodec sender;
  sender.Opening();
  std::string wire;
  sender.Encode(reinterpret_cast<const uint8_t*>(whole.data.data()), whole.data.size(), &wire);
  const Result back = Run(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), 0);
  if (back.data != whole.data) Fail("encoded and decoded again, the bytes differ");
  return 0;
}
