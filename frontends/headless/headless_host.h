// The scripted frontend without a window: machine time is emulated, keys come from a
// script, and screenshots, state dumps, .ANS exports and GIF recordings are written
// where the script says.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "host.h"

// The longest script, and the longest line of one read from standard input.
constexpr size_t kMaxScriptBytes = 1u << 20;
constexpr size_t kMaxScriptLineBytes = 64u << 10;
// The statuses a run ends with when the script, not the program, ends it. Numbers that
// no common tool gives (timeout(1) gives 124-127, the shell 126-127 and 128 + a
// signal, the BSD sysexits 64-78), and above the runtime errors the programs give.
//   the script was used up while the program waits for a key:
constexpr int kScriptUsedUpStatus = 97;
//   a capture could not be written, or a line read from standard input was bad or too long:
constexpr int kScriptFailedStatus = 98;

// Reads the script named by MORVA_SCRIPT (no script: no keys; "-": standard input, read a
// line at a time as the program asks for keys). Only a regular file of at most
// kMaxScriptBytes is read. Null, with a message in `error`, when the script cannot be
// read or parsed. The program's name titles the .ANS files the script writes.
std::unique_ptr<Host> CreateHeadlessHost(const char* scriptPath, std::string* error, const char* programName = "");

// Writes PREFIX.vram, .text, .dac and .txt of the machine's state at time `now`, with
// the bells heard so far.
bool WriteStateDump(const std::string& prefix, uint64_t now, uint64_t bells);
// Writes the visible screen at time `now` as a PNG.
bool WriteScreenshot(const std::string& path, uint64_t now);
