// What the converter says about an art file: warnings about what it skipped, errors
// about what keeps the art from becoming a screen, each with its input line.
#pragma once
#include <string>

namespace ansi {

enum class Severity { Warning, Error };

struct Diagnostic {
  Severity severity;
  int line;  // input line, counted from 1; 0 when the problem belongs to no one line
  std::string message;
};

// "FILE:LINE: error: MESSAGE" (no line when it is 0), as compilers write.
std::string FormatDiagnostic(const std::string& fileName, const Diagnostic& d);

}  // namespace ansi
