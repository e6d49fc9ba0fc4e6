/*
 * Runs the conversion steps for one art file and checks the encoder's output against the painting
 * before returning it. PaintAnsi's notes and CheckFit's problems are gathered first, and any error
 * stops the run before encoding, which leaves bytes empty. After encoding, the length must fit in
 * 16 bits. The bytes are then decoded with the reference decoder and compared cell by cell with
 * the painting, and the first mismatch adds one error and ends the run.
 */
#include "ansi_convert.h"

#include <algorithm>
#include <limits>
#include <string>

#include "crunch_reference.h"

namespace ansi {

// A conversion fails on any error diagnostic; warnings alone leave it usable.
bool Conversion::Failed() const {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

Conversion ConvertAnsi(std::span<const uint8_t> file, const ConvertOptions& options) {
  Conversion conv;
  conv.painting = PaintAnsi(file);
  conv.diagnostics = conv.painting.diagnostics;
  auto fit = CheckFit(conv.painting, options);
  conv.diagnostics.insert(conv.diagnostics.end(), fit.begin(), fit.end());
  if (conv.Failed()) return conv;

  conv.bytes = EncodeCrunched(conv.painting, options.destRow, options.lastRow, options.exactAttributes);
  auto internal = [&](const std::string& m) {
    conv.diagnostics.push_back({Severity::Error, 0, m});
  };
  if (conv.bytes.size() > std::numeric_limits<uint16_t>::max()) {
    internal("the screen needs " + std::to_string(conv.bytes.size()) + " bytes, more than 65535");
    return conv;
  }
  // Decode the result and compare it with the painting, so that an encoder fault can
  // never reach a program's screen.
  const crunch_reference::Decoded decoded =
      crunch_reference::Decode(conv.bytes.data(), conv.bytes.size(), options.destRow);
  // The decoder must have read every byte and stopped exactly on a trailing new-line code, and an
  // empty result is refused as well.
  if (decoded.consumed != conv.bytes.size() || conv.bytes.empty() || conv.bytes.back() != kCodeNewLine) {
    internal("encoder fault: the bytes do not end on a complete new-line code");
    return conv;
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    int len = conv.painting.RowLength(r);
    for (int c = 1; c <= kScreenColumns; ++c) {
      const crunch_reference::Cell& d = decoded.At(r, c);
      PaintedCell p = conv.painting.At(r, c);
      // Past the row's last written column the decoded cell must stay untouched; before it, a
      // skipped cell must look like a space on black, judged only by what its glyph shows.
      bool ok = c > len ? !d.written
                        : d.written && (p.written ? LooksSame(d.ch, d.attr, p.ch, p.attr)
                                                  : LooksSame(d.ch, d.attr, ' ', 0x00));
      if (!ok) {
        internal("encoder fault: row " + std::to_string(r) + " column " + std::to_string(c) +
                 " does not decode as painted");
        return conv;
      }
    }
  }
  return conv;
}

}  // namespace ansi
