// The program's run-time environment as DOS gave it: the command line, the exit
// status, the common report of a failed file operation, and Ctrl+Break.
#pragma once
#include <cstdint>

#include "pascal_string.h"

// Thrown to end the program; RunProgram catches it. Nothing in the programs catches it.
struct ProgramExit {
  int status;
};

[[noreturn]] void ExitProgram(int status);

// Writes "Runtime error N at PLACE" and ends the program with status N. The screen,
// video mode and palette stay as they are.
[[noreturn]] void RunError(int code, const char* place);

// Ends the program with the report when a file operation failed (code not 0).
void CheckFileResult(int code, const char* place);

// Ends the program with status 255 when Ctrl+Break was pressed; called by the console
// on every input and output.
void CheckBreak();

// The command line as DOS hands it over: the host's arguments joined by spaces, at
// most 127 characters.
void SetCommandLine(int argc, char** argv);
// The first argument: the first run of characters above code 32; empty when none.
PascalString FirstArgument();

// An empty command line. (The Ctrl+Break flag the runtime acts on is the BIOS's.)
void DosRuntimeReset();
