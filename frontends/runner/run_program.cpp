#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frontend_table.h"
#include "host_message.h"
#include "host.h"
#include "run_on_host.h"

namespace {

// "headless or sdl": the names of the table, for the message about an unknown one.
std::string FrontendNames() {
  std::string names;
  for (size_t i = 0; i < kFrontendCount; ++i) {
    // Commas go between names and " or " before the last: names a, b, c give "a, b or c", and a
    // single name stands alone.
    if (i > 0) names += i + 1 == kFrontendCount ? " or " : ", ";
    names += kFrontends[i].name;
  }
  return names;
}

std::unique_ptr<Host> SelectHost(const char* programName) {
  const char* video = std::getenv("MORVA_VIDEO");
  const bool byDefault = !video || !*video;
  const char* wanted = byDefault ? kDefaultFrontend : video;
  const FrontendEntry* frontend = nullptr;
  // The loop does not stop at a match, so if two entries shared a name, the later one would be
  // taken.
  for (size_t i = 0; i < kFrontendCount; ++i)
    if (std::strcmp(kFrontends[i].name, wanted) == 0) frontend = &kFrontends[i];

  std::string error;
  std::unique_ptr<Host> host;
  if (!frontend) {
    error = std::string("unknown MORVA_VIDEO '") + video + "' (use " + FrontendNames() + ")";
  } else {
    bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // Only a default choice is replaced; a frontend named in MORVA_VIDEO is kept and goes on to
    // its own create without a display.
    if (frontend->needsDisplay && !haveDisplay && byDefault) {
      const FrontendEntry* standIn = nullptr;
      for (size_t i = 0; i < kFrontendCount && !standIn; ++i)
        if (kFrontends[i].standsIn && kFrontends[i].built() && kFrontends[i].standsIn()) standIn = &kFrontends[i];
      if (!standIn) {
        std::fprintf(stderr,
                     "%s: no display found; set MORVA_VIDEO=headless (and MORVA_SCRIPT=FILE for keys) "
                     "to run without a window, or run it in a terminal\n",
                     programName);
        return nullptr;
      }
      frontend = standIn;
    }
    if (!frontend->built()) {
      error = frontend->notBuilt;
    } else {
      host = frontend->create(programName, &error);
    }
  }
  if (!host) std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
  return host;
}

}  // namespace

int RunProgram(int argc, char** argv, const char* programName, void (*entry)(), void (*reset)()) {
  SetMessageName(programName);
  std::unique_ptr<Host> host = SelectHost(programName);
  if (!host) return 1;
  return RunProgramOnHost(host.get(), argc, argv, entry, reset);
}
