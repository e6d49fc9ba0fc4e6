// DOS's standard output handle (1). On the PC it is the console device, CON, unless the
// command line redirects it; here the host says which: a host whose screen is the
// process's own standard output (a terminal) takes it through the emulated console,
// as CON would show it, and any other host passes the bytes to the process's standard
// output unchanged, as a redirected DOS program would.
#pragma once
#include <cstddef>

// Writes `size` bytes to standard output. Through the console, codes 7, 8, 10 and 13
// act as controls and every other byte is a glyph at the cursor.
void DosWriteStandardOutput(const void* data, size_t size);
