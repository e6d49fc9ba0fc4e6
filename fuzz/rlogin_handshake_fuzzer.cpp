// The rlogin opening on any bytes from a stranger. A result never depends on bytes past
// the opening; every shorter prefix of an opening waits for more; an opening is within
// its bounds, with a caller name, a printable terminal type, and the whole of it read
// in a run of Incomplete before it, byte by byte as the door reads it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "rlogin_handshake.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "rlogin handshake: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RloginHandshake h;
  size_t used = 0;
  const RloginParse whole = ParseRloginHandshake(data, size, &h, &used);
  if (whole != RloginParse::Done) {
    // Byte by byte: the same verdict, never an opening found earlier.
    for (size_t n = 0; n < size; ++n) {
      RloginHandshake p;
      size_t u = 0;
      const RloginParse r = ParseRloginHandshake(data, n, &p, &u);
      if (r == RloginParse::Done) Fail("an opening in a prefix of no opening");
      if (r == RloginParse::Malformed && whole != RloginParse::Malformed) Fail("a malformed prefix, a sound whole");
    }
    return 0;
  }
  if (used == 0 || used > size || used > kRloginMaxHandshake) Fail("the opening's length");
  if (h.caller.empty() || h.caller.size() > kRloginMaxUser) Fail("the caller's name");
  if (h.terminalType.size() > kRloginMaxTerminal) Fail("the terminal type's length");
  for (char c : h.terminalType)
    if (c < 0x21 || c > 0x7e) Fail("a terminal type that is not printable");
  if (h.speed < 0) Fail("a negative speed");
  for (size_t n = 0; n < used; ++n) {
    RloginHandshake p;
    size_t u = 0;
    if (ParseRloginHandshake(data, n, &p, &u) != RloginParse::Incomplete) Fail("a prefix of an opening not waiting");
  }
  RloginHandshake again;
  size_t u = 0;
  if (ParseRloginHandshake(data, used, &again, &u) != RloginParse::Done || u != used || again.caller != h.caller ||
      again.terminalType != h.terminalType || again.speed != h.speed)
    Fail("the opening read differently without what follows");
  return 0;
}
