/*
 * Resets each block in order, then sets text mode through the BIOS.
 */
#include "machine.h"

#include "bios_keyboard.h"
#include "bios_video.h"
#include "dos_console.h"
#include "dos_files.h"
#include "dos_runtime.h"
#include "io_bus.h"
#include "machine_speed.h"
#include "pc_speaker.h"
#include "vga.h"

void ResetMachine() {
  // First: the VGA and speaker resets claim ports, which this would clear.
  IoBusReset();
  VgaReset();
  SpeakerReset();
  MachineSpeedReset();
  BiosVideoReset();
  KeyboardReset();
  ConsoleReset();
  DosRuntimeReset();
  DosFilesReset();
  BiosSetVideoMode(0x03);
}
