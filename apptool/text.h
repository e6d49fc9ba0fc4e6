// Turning record bytes and host file names into UTF-8 text for terminals, JSON and CSV.
#pragma once
#include <ctime>
#include <string>

#include "app_record.h"

// A field's characters up to its first zero byte, at most 80: what the viewer shows.
std::string FieldBytes(const AppField& field);

// Code page 437 bytes as UTF-8, each byte as the picture the screen shows for it: the
// bytes 1-31 and 127 become their pictures, so no answer can control a terminal.
std::string Utf8FromCp437(const std::string& bytes);

// A host file name made fit to print: bytes that are not UTF-8 become U+FFFD, control
// characters the code page's pictures (as the name's bytes would show on screen).
std::string PrintableName(const std::string& name);

// The number of characters (columns) of UTF-8 text.
size_t TextWidth(const std::string& utf8);
// Text padded with spaces to `width` columns.
std::string PadRight(const std::string& utf8, size_t width);

// A JSON string literal: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& utf8);
// A CSV field: quoted, quotes doubled, whenever it holds a comma, quote or line break,
// or blanks at its ends. Text that a spreadsheet would take as a formula (starting with
// = + - or @) gets a leading apostrophe.
std::string CsvField(const std::string& utf8);
// Text for an HTML page: & < > " and ' as character references.
std::string HtmlText(const std::string& utf8);
// A file time in local time, "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText(time_t time);
