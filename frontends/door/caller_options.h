// The command-line options of the door without a BBS (caller_mode.h), for
// door_options.cpp: --caller, --nodes, --per-address and --minutes.
#pragma once
#include <string>

#include "door_options.h"

bool IsCallerOption(const std::string& name);
// False with `error` set when `value` is not one the option takes.
bool ParseCallerOption(const std::string& name, const std::string& value, DoorOptions* out, std::string* error);
// False with `error` set when caller options come without --caller.
bool CallerOptionsFit(const DoorOptions& options, std::string* error);

