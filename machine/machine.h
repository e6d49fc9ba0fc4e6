// The emulated PC as a whole.
#pragma once

// Power-on state: text mode 3 set by the BIOS, an empty keyboard buffer. Also used by
// tests that drive the machine directly.
void ResetMachine();
