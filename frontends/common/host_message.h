// The frontends' messages on standard error, each one line led by the program's name
// ("applicant: shot.png: cannot write PNG"), with text from outside (a path, a script's
// line) shown with its control bytes and bytes that are not UTF-8 as \xNN escapes, so that
// no message moves a terminal's cursor or breaks a log's line.
#pragma once
#include <string>

// The name that leads every message; the runner sets the program's.
void SetMessageName(const std::string& name);
// One line: "NAME: " and the formatted text.
[[gnu::format(printf, 1, 2)]] void HostMessage(const char* format, ...);
// Text fit for a message: UTF-8 as it is, other bytes below 32, 127 and bytes that
// are not UTF-8 as \xNN, and the backslash itself as \\.
std::string EscapedText(const std::string& text);
