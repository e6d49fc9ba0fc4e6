#include "vga.h"

#include <cstring>

VgaState Vga;

void VgaReset() {
  std::memset(&Vga, 0, sizeof Vga);
  VgaClaimPorts();
}
