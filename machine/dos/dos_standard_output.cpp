#include "dos_standard_output.h"

#include <cstdint>
#include <cstdio>

#include "dos_console.h"
#include "host.h"

void DosWriteStandardOutput(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (ActiveHost && ActiveHost->StandardOutputIsConsole()) {
    // CON checks for Ctrl+Break on every character, as the console's own output does.
    for (size_t i = 0; i < size; ++i) WriteChar(bytes[i]);
    return;
  }
  std::fwrite(bytes, 1, size, stdout);
  std::fflush(stdout);
}
