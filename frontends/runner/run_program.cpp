#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dos_runtime.h"
#include "frontend_table.h"
#include "host.h"
#include "machine.h"
#include "machine_speed.h"

namespace {

uint32_t FrameRateSetting() {
  const char* v = std::getenv("MORVA_FRAME_RATE");
  if (!v || !*v) return kDefaultFrameRate;
  char* end = nullptr;
  unsigned long n = std::strtoul(v, &end, 10);
  if (*end != '\0' || n > 100000) {
    std::fprintf(stderr, "MORVA_FRAME_RATE must be a number of frames a second (0 for unpaced); using %u\n",
                 kDefaultFrameRate);
    return kDefaultFrameRate;
  }
  return static_cast<uint32_t>(n);
}

// "headless or sdl": the names of the table, for the message about an unknown one.
std::string FrontendNames() {
  std::string names;
  for (size_t i = 0; i < kFrontendCount; ++i) {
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
  for (size_t i = 0; i < kFrontendCount; ++i)
    if (std::strcmp(kFrontends[i].name, wanted) == 0) frontend = &kFrontends[i];

  std::string error;
  std::unique_ptr<Host> host;
  if (!frontend) {
    error = std::string("unknown MORVA_VIDEO '") + video + "' (use " + FrontendNames() + ")";
  } else {
    bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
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
  std::unique_ptr<Host> host = SelectHost(programName);
  if (!host) return 1;
  ActiveHost = host.get();
  // Power-on, whatever ran in this process before.
  ResetMachine();
  reset();
  MachineSetFrameRate(FrameRateSetting());
  SetCommandLine(argc, argv);
  int status = 0;
  try {
    entry();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  std::fflush(stdout);
  host->AtExit(status);
  ActiveHost = nullptr;
  return status;
}
