// The scripted frontend without a window: machine time is emulated, keys come from a
// script, and screenshots, state dumps, .ANS exports and GIF recordings are written
// where the script says.
#pragma once
#include <memory>
#include <string>

#include "host.h"

// Reads the script named by MORVA_SCRIPT (no script: no keys). Null, with a message in
// `error`, when the script cannot be read or parsed. The program's name titles the
// .ANS files the script writes.
std::unique_ptr<Host> CreateHeadlessHost(const char* scriptPath, std::string* error, const char* programName = "");

// Writes PREFIX.vram, .text, .dac and .txt of the machine's state at time `now`, with
// the bells heard so far.
bool WriteStateDump(const std::string& prefix, uint64_t now, uint64_t bells);
// Writes the visible screen at time `now` as a PNG.
bool WriteScreenshot(const std::string& path, uint64_t now);
