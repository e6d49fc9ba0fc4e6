// The scripted frontend without a window: machine time is emulated, keys come from a
// script, and screenshots and state dumps are written where the script says.
#pragma once
#include <memory>
#include <string>

#include "host.h"

// Reads the script named by MORVA_SCRIPT (no script: no keys). Null, with a message in
// `error`, when the script cannot be read or parsed.
std::unique_ptr<Host> CreateHeadlessHost(const char* scriptPath, std::string* error);

// Writes PREFIX.vram, .text, .dac and .txt of the machine's state at time `now`, with
// the bells heard so far.
bool WriteStateDump(const std::string& prefix, uint64_t now, uint64_t bells);
// Writes the visible screen at time `now` as a PNG.
bool WriteScreenshot(const std::string& path, uint64_t now);
