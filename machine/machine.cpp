#include "machine.h"

#include "bios_keyboard.h"
#include "bios_video.h"
#include "vga.h"

void ResetMachine() {
  VgaReset();
  KeyboardReset();
  BiosSetVideoMode(0x03);
}
