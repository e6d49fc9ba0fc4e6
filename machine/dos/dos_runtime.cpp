/*
 * The program's DOS-side environment: a 127-byte command line, and program ends that throw
 * ProgramExit so that RunProgram, not the process, regains control.
 */
#include "dos_runtime.h"

#include <cstdio>
#include <cstring>

#include "bios_keyboard.h"
#include "dos_console.h"

namespace {
uint8_t commandLine[127];
uint8_t commandLength = 0;
}  // namespace

// Throwing unwinds the program's stack back to RunProgram's catch.
void ExitProgram(int status) { throw ProgramExit{status}; }

void RunError(int code, const char* place) {
  char report[96];
  // snprintf cuts a report that would exceed 95 bytes.
  std::snprintf(report, sizeof report, "Runtime error %d at %s.", code, place);
  // DOS writes the report through the screen at the cursor, in whatever colours are there.
  ConsoleWriteRaw("\r\n");
  ConsoleWriteRaw(report);
  ConsoleWriteRaw("\r\n");
  // The same report also goes to standard error, outside the emulated screen.
  std::fprintf(stderr, "%s\n", report);
  ExitProgram(code);
}

void CheckFileResult(int code, const char* place) {
  if (code != 0) RunError(code, place);
}

void CheckBreak() {
  if (BreakPending()) {
    // The flag is cleared first so that a later check does not act on the same press again.
    ClearBreak();
    ConsoleWriteRaw("^C\r\n");
    ExitProgram(255);
  }
}

void DosRuntimeReset() {
  std::memset(commandLine, 0, sizeof commandLine);
  commandLength = 0;
}

void SetCommandLine(int argc, char** argv) {
  commandLength = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A space goes only between arguments, and only while room is left: "a" and "bc" give "a bc",
    // length 4.
    if (i > 1 && commandLength < sizeof commandLine) commandLine[commandLength++] = ' ';
    for (size_t j = 0; arg[j] != '\0' && commandLength < sizeof commandLine; ++j)
      commandLine[commandLength++] = static_cast<uint8_t>(arg[j]);
  }
}

PascalString FirstArgument() {
  PascalString s{};
  int i = 0;
  while (i < commandLength && commandLine[i] <= 32) ++i;
  while (i < commandLength && commandLine[i] > 32) s.chars[s.length++] = commandLine[i++];
  return s;
}
