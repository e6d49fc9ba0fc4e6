/*
 * Turns record bytes and host strings into text for each output: field bytes into code page 437
 * pictures as UTF-8, file names into printable UTF-8, any text into JSON, CSV or HTML form, and
 * counts and pads columns for the terminal tables. The escapers work byte by byte and change only
 * ASCII bytes, so multi-byte UTF-8 passes through unchanged.
 */
#include "text.h"

#include <cstdio>
#include <cstring>

#include "cp437.h"

std::string FieldBytes(const AppField& field) {
  std::string bytes;
  // A field with no zero byte gives all 80 bytes.
  for (int i = 0; i < 80 && field.chars[i] != 0; ++i) bytes += static_cast<char>(field.chars[i]);
  return bytes;
}

std::string Utf8FromCp437(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    char utf8[4];
    // Cp437GlyphToUtf8 returns how many of the four bytes it filled.
    text.append(utf8, Cp437GlyphToUtf8(static_cast<uint8_t>(c), utf8));
  }
  return text;
}

std::string PrintableName(const std::string& name) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string text;
  const char* p = name.data();
  const char* end = p + name.size();
  while (p < end) {
    const char* start = p;
    uint32_t code = NextUtf8(&p, end);
    // A 0xFFFD result counts as malformed unless its bytes were EF BF BD, so a real replacement
    // character in a name is kept.
    bool malformed = code == 0xFFFD && std::string(start, p) != kReplacement;
    // The last test catches overlong forms: a code below 0x80 may take 1 byte, below 0x800 2,
    // below 0x10000 3, else 4; a two-byte sequence decoding to 0x41 gives 2 > 1 and is replaced.
    if (malformed || (code >= 0x80 && code < 0xA0) || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF ||
        p - start > 1 + (code >= 0x80) + (code >= 0x800) + (code >= 0x10000)) {
      // Not UTF-8, an overlong form, or a C1 control that a terminal would act on.
      text += kReplacement;
    } else if (code < 0x20 || code == 0x7F) {
      char utf8[4];
      text.append(utf8, Cp437GlyphToUtf8(static_cast<uint8_t>(code), utf8));
    } else {
      text.append(start, p);
    }
  }
  return text;
}

size_t TextWidth(const std::string& utf8) {
  size_t width = 0;
  for (char c : utf8)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++width;
  return width;
}

std::string PadRight(const std::string& utf8, size_t width) {
  size_t have = TextWidth(utf8);
  return have >= width ? utf8 : utf8 + std::string(width - have, ' ');
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    auto u = static_cast<uint8_t>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", u);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string CsvField(const std::string& text) {
  // Answers come from callers nobody knows; a spreadsheet would run one that starts like
  // a formula, so such a cell is kept as text with the usual leading apostrophe.
  const bool formula = !text.empty() && std::strchr("=+-@", text.front()) != nullptr;
  const std::string utf8 = formula ? "'" + text : text;
  // The apostrophe is added before the quoting test, so "-1,2" becomes the quoted field "'-1,2".
  bool quote = utf8.find_first_of(",\"\r\n") != std::string::npos ||
               (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quote) return utf8;
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string HtmlText(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string LocalTimeText(time_t time) {
  struct tm local;
  char text[32];
  // Falls back to "?" when the time cannot be converted or formatted; the 19-character result fits
  // the 32-byte buffer.
  if (localtime_r(&time, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
    return "?";
  return text;
}
