// The emulated PC as a whole.
#pragma once

// Power-on state: every block of the machine back to its own reset (the I/O bus first,
// then the hardware that claims ports on it: the VGA and the speaker; then the BIOS
// and DOS services), and text mode 3 set by the BIOS. Run before every program, and by tests that drive the
// machine directly.
void ResetMachine();
