// Runs a program's entry on a host that is already made: resets the machine and then the
// program (`reset`), hands over the command line, runs the entry and returns its exit
// status after the host's AtExit. RunProgram does this on the frontend MORVA_VIDEO
// selects; a build with one frontend of its own (the browser's) calls it directly.
//
//   MORVA_FRAME_RATE  the machine's speed in frames a second for programs that poll
//                     the keyboard once a frame (default 35; 0: as fast as the host)
#pragma once

#include "host.h"

int RunProgramOnHost(Host* host, int argc, char** argv, void (*entry)(), void (*reset)());
