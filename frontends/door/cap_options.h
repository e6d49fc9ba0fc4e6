// The caps on what strangers can put in the inbox (dos_inbox.h), as the door's options
// in both forms: --saves-per-address, --max-applications and --min-free-mb; and the
// line a caller gets when a cap refuses their save.
#pragma once
#include <string>

#include "door_options.h"
#include "dos_inbox.h"

bool IsCapOption(const std::string& name);
// False with `error` set when `value` is not one the option takes.
bool ParseCapOption(const std::string& name, const std::string& value, DoorOptions* out, std::string* error);
// The caps for the inbox from the options.
InboxCaps CapsFromOptions(const DoorOptions& options);

// What the caller is told after a save refused by `refusal` (without a line end); empty
// for none.
std::string RefusalLine(InboxRefusal refusal);
