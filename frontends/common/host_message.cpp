/*
 * Writes one-line messages to standard error and escapes outside text for them. EscapedText keeps
 * printable ASCII and well-formed UTF-8 from U+00A0 on, checking each sequence with Utf8Length,
 * and writes every other byte as \xNN.
 */
#include "host_message.h"

#include <cstdarg>
#include <cstdio>

namespace {
// While this is empty, messages carry no name prefix.
std::string messageName;

// The length of the well-formed UTF-8 sequence at `p` (of a code point from U+0080 on),
// or 0.
size_t Utf8Length(const unsigned char* p, size_t left) {
  size_t length;
  uint32_t code;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) length = 2, code = p[0] & 0x1Fu;
  else if (p[0] >= 0xE0 && p[0] <= 0xEF) length = 3, code = p[0] & 0x0Fu;
  else if (p[0] >= 0xF0 && p[0] <= 0xF4) length = 4, code = p[0] & 0x07u;
  else return 0;
  if (length > left) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (p[i] & 0x3Fu);
  }
  // Overlong forms decode below the least code point for their length: E0 80 80 gives 0, which is
  // under 0x800, so it is rejected.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
  if (code >= 0x80 && code < 0xA0) return 0;  // C1 controls act in some terminals
  return length;
}
}  // namespace

void SetMessageName(const std::string& name) { messageName = name; }

void HostMessage(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut at 1023 bytes.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (messageName.empty())
    std::fprintf(stderr, "%s\n", text);
  else
    std::fprintf(stderr, "%s: %s\n", messageName.c_str(), text);
}

std::string EscapedText(const std::string& text) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t size = text.size();
  for (size_t i = 0; i < size;) {
    unsigned char c = p[i];
    // Doubling the backslash keeps a literal \x41 in the text apart from an escape.
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t length = c >= 0x80 ? Utf8Length(p + i, size - i) : 0) {
      out.append(text, i, length);
      i += length;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
      ++i;
    }
  }
  return out;
}
