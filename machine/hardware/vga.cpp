/*
 * One card state; reset zeroes every byte, then claims the ports.
 */
#include "vga.h"

#include <cstring>

#include "vga_ports.h"

VgaState Vga;

void VgaReset() {
  std::memset(&Vga, 0, sizeof Vga);
  VgaClaimPorts();
}
