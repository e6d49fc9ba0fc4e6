/*
 * Formats one diagnostic as a single compiler-style text line.
 */
#include "ansi_diagnostic.h"

namespace ansi {

std::string FormatDiagnostic(const std::string& fileName, const Diagnostic& d) {
  std::string s = fileName;
  if (d.line > 0) s += ":" + std::to_string(d.line);
  s += d.severity == Severity::Error ? ": error: " : ": warning: ";
  return s + d.message;
}

}  // namespace ansi
