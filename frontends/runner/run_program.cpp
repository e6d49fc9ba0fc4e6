#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bios_keyboard.h"
#include "bios_video.h"
#include "dos_runtime.h"
#include "headless_host.h"
#include "host.h"
#include "machine.h"
#include "vga.h"
#include "window_host.h"

namespace {

uint32_t FrameRateSetting() {
  const char* v = std::getenv("MORVA_FRAME_RATE");
  if (!v || !*v) return 35;
  char* end = nullptr;
  unsigned long n = std::strtoul(v, &end, 10);
  if (*end != '\0' || n > 100000) {
    std::fprintf(stderr, "MORVA_FRAME_RATE must be a number of frames a second (0 for unpaced); using 35\n");
    return 35;
  }
  return static_cast<uint32_t>(n);
}

std::unique_ptr<Host> SelectHost(const char* programName) {
  const char* video = std::getenv("MORVA_VIDEO");
  std::string error;
  std::unique_ptr<Host> host;
  if (video && std::strcmp(video, "headless") == 0) {
    host = CreateHeadlessHost(std::getenv("MORVA_SCRIPT"), &error);
  } else if (!video || !*video || std::strcmp(video, "sdl") == 0) {
    bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!haveDisplay && !(video && *video)) {
      std::fprintf(stderr,
                   "%s: no display found; set MORVA_VIDEO=headless (and MORVA_SCRIPT=FILE for keys) "
                   "to run without a window\n",
                   programName);
      return nullptr;
    }
    if (!WindowFrontendAvailable()) {
      error = "no window frontend in this build; set MORVA_VIDEO=headless";
    } else {
      host = CreateWindowHost(programName, &error);
    }
  } else {
    error = std::string("unknown MORVA_VIDEO '") + video + "' (use headless or sdl)";
  }
  if (!host) std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
  return host;
}

}  // namespace

int RunProgram(int argc, char** argv, const char* programName, void (*entry)()) {
  std::unique_ptr<Host> host = SelectHost(programName);
  if (!host) return 1;
  ActiveHost = host.get();
  ResetMachine();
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
