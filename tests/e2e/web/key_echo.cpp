// The one program of the key test's page ("keys"): it reads keystrokes as a program
// does, through the BIOS, and writes each to standard output as "key SSCC" (scan code
// and character in hex), or "break" for a Ctrl+Break.
#include <cstdio>

#include "bios_keyboard.h"
#include "web_programs.h"

namespace {

void KeyEcho() {
  for (;;) {
    KeyStroke key = BiosReadKey();
    if (BreakPending()) {
      ClearBreak();
      std::printf("break\n");
    } else {
      std::printf("key %04X\n", static_cast<unsigned>(key));
    }
    std::fflush(stdout);
  }
}

void NothingToReset() {}

}  // namespace

const WebProgram kWebPrograms[] = {{"keys", KeyEcho, NothingToReset}};
const size_t kWebProgramCount = 1;
