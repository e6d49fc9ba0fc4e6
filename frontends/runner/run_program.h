// Starts the emulated PC under the frontend that MORVA_VIDEO selects (frontend_table.h),
// resets the machine and then the program (`reset`), runs the program's entry and
// returns its exit status.
//
//   MORVA_VIDEO       headless, sdl (the default when a display is there), or terminal
//                     (the default without a display when standard input and output
//                     are a terminal)
//   MORVA_SCRIPT      the headless frontend's input script
//   MORVA_FRAME_RATE  the machine's speed in frames a second for programs that poll
//                     the keyboard once a frame (default 35; 0: as fast as the host)
#pragma once

int RunProgram(int argc, char** argv, const char* programName, void (*entry)(), void (*reset)());
