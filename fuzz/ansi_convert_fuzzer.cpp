// The .ans converter on any file: the first byte picks the rows the screen is for (those
// of the stored screens, or the whole page), the rest is the art. Whatever it accepts
// must be a screen the programs can draw as they are: every cell inside the allowed rows,
// no line longer than 80 cells, a foreground before the first cell, every byte used and
// the last code a new line. Its own check against the painting must never trip.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "ansi_convert.h"
#include "crunch_reference.h"

namespace {

struct Rows {
  int destRow, firstRow, lastRow;
};
constexpr Rows kRowChoices[] = {{1, 1, 14}, {2, 16, 24}, {2, 2, 24}, {1, 2, 22}, {2, 2, 23}, {1, 1, 25}};

[[noreturn]] void Fail(const char* what, long long detail) {
  std::fprintf(stderr, "converter: %s (%lld)\n", what, detail);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return -1;
  const Rows rows = kRowChoices[data[0] % std::size(kRowChoices)];
  ansi::ConvertOptions options;
  options.destRow = rows.destRow;
  options.firstRow = rows.firstRow;
  options.lastRow = rows.lastRow;
  std::span<const uint8_t> art(data + 1, size - 1);

  ansi::Conversion c = ansi::ConvertAnsi(art, options);
  for (const ansi::Diagnostic& d : c.diagnostics) {
    if (d.message.find("encoder fault") != std::string::npos) Fail(d.message.c_str(), d.line);
    if (ansi::FormatDiagnostic("art.ans", d).empty()) Fail("empty diagnostic", d.line);
  }
  if (c.Failed()) return 0;

  const std::vector<uint8_t>& bytes = c.bytes;
  if (bytes.empty() || bytes.size() > 0xFFFF) Fail("accepted a screen of this length", static_cast<long long>(bytes.size()));
  crunch_reference::Decoded d = crunch_reference::Decode(bytes.data(), bytes.size(), rows.destRow);
  if (d.consumed != bytes.size()) Fail("bytes left after the last complete code", static_cast<long long>(d.consumed));
  if (!d.endsOnNewLine) Fail("the screen does not end on a new line", 0);
  if (d.longestLine > 80) Fail("a line of more than 80 cells", d.longestLine);
  if (d.cellBeforeForeground) Fail("a cell before the first foreground", 0);
  if (d.cells == 0) Fail("accepted a screen without a cell", 0);
  if (d.lowestCell / 80 + 1 < static_cast<size_t>(rows.firstRow))
    Fail("a cell above the allowed rows", static_cast<long long>(d.lowestCell));
  if (d.highestCell / 80 + 1 > static_cast<size_t>(rows.lastRow))
    Fail("a cell below the allowed rows", static_cast<long long>(d.highestCell));
  std::string source = ansi::GenerateScreenSource("FuzzScreen", bytes, "art.ans");
  if (source.find("FuzzScreen = {kFuzzScreenBytes, " + std::to_string(bytes.size()) + "}") == std::string::npos)
    Fail("generated source does not define the screen", 0);
  return 0;
}
