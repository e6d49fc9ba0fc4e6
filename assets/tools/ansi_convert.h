// ANSI art (.ans) to the run-length text-screen form that DrawCrunchedScreen decodes.
//
// The pipeline, a file a step: ansi_sauce reads the SAUCE record and finds where the art
// ends; ansi_paint plays the art onto an unbounded canvas the way an ANSI viewer would;
// ansi_fit checks that the painting fits the rows it is for; ansi_encode turns the
// painted rows into the shortest code sequence it can find; ansi_source writes the bytes
// as C++ source. ConvertAnsi runs the steps in turn, collects their diagnostics, and
// decodes its own result once more with the reference decoder (crunch_reference) to make
// sure it shows the painting.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "ansi_diagnostic.h"
#include "ansi_encode.h"
#include "ansi_fit.h"
#include "ansi_paint.h"
#include "ansi_sauce.h"
#include "ansi_source.h"

namespace ansi {

struct Conversion {
  Painting painting;
  std::vector<uint8_t> bytes;
  std::vector<Diagnostic> diagnostics;  // painting notes, then fit problems
  bool Failed() const;
};

Conversion ConvertAnsi(std::span<const uint8_t> file, const ConvertOptions& options);

}  // namespace ansi
