// The terminal frontend: the emulated PC in a terminal, in real time. Text mode is
// drawn with ANSI sequences, cell by changed cell; mode 13h by what the terminal can
// show (sixel, kitty graphics, 24-bit or 16-colour block characters). Keys come as the
// terminal sends them. On its own the frontend runs on the process's standard input
// and output; a launcher runs it over a link of its own (terminal_link.h).
#pragma once
#include <memory>
#include <string>

#include "host.h"
#include "terminal_link.h"

// Whether standard input and output are a terminal, so the frontend can run there.
bool TerminalAvailable();
// The frontend on standard input and output.
std::unique_ptr<Host> CreateTerminalHost(const char* programName, std::string* error);
// The frontend over `link`.
std::unique_ptr<Host> CreateTerminalHostOnLink(const char* programName, const TerminalLink& link, std::string* error);
