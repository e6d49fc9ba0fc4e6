// The --help text of a program run through RunProgram: its own lines (usage and what it
// is), then what every such program shares: the host's options, the environment
// variables of the frontends, and the exit statuses.
#pragma once
#include <string>

std::string ProgramHelp(const char* ownLines);
