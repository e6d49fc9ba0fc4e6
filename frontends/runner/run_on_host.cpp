/*
 * Runs a program's entry on a host the caller has already made, reads the frame rate from
 * MORVA_FRAME_RATE, and turns however the entry ends into one exit status.
 */
#include "run_on_host.h"

#include <cstdio>
#include <cstdlib>

#include "dos_runtime.h"
#include "host_message.h"
#include "machine.h"
#include "machine_speed.h"

namespace {

uint32_t FrameRateSetting() {
  const char* v = std::getenv("MORVA_FRAME_RATE");
  if (!v || !*v) return kDefaultFrameRate;
  char* end = nullptr;
  unsigned long n = std::strtoul(v, &end, 10);
  // Trailing text such as "35fps", or a value over 100000, gives a message and the default; an
  // unset or empty variable takes the default silently.
  if (*end != '\0' || n > 100000) {
    HostMessage("MORVA_FRAME_RATE must be a number of frames a second (0 for unpaced); using %u", kDefaultFrameRate);
    return kDefaultFrameRate;
  }
  return static_cast<uint32_t>(n);
}

}  // namespace

int RunProgramOnHost(Host* host, int argc, char** argv, void (*entry)(), void (*reset)()) {
  ActiveHost = host;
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
  status = host->FinalStatus(status);
  ActiveHost = nullptr;
  return status;
}
