// Enter as a terminal or a telnet caller sends it: CR alone, CR LF or CR NUL. The LF or
// NUL after a CR belongs to it and is no key of its own, also when the pair is split
// between reads. Both the telnet codec and the terminal's key decoder keep one of these,
// so the two agree on what ends a pair.
#pragma once
#include <cstdint>

class CrPairs {
 public:
  // Takes the next byte; true when it is the LF or NUL that completes a CR, to be dropped.
  bool Completes(uint8_t b) {
    const bool wasCr = afterCr_;
    afterCr_ = b == '\r';
    return wasCr && (b == '\n' || b == 0);
  }

 private:
  bool afterCr_ = false;  // the last byte taken was a CR
};
