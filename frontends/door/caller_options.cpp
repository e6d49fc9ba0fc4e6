/*
 * Parses the four options of the door without a BBS into DoorOptions, then checks they were not
 * given without --caller. The option loop asks IsCallerOption which names belong here,
 * ParseCallerOption fills one field per name and leaves an error text on a bad value, and
 * CallerOptionsFit runs once all options are read.
 */
#include "caller_options.h"

#include "node_lock.h"

namespace {

// Digits only, from `low` to `high`.
bool ParseCount(const std::string& text, int low, int high, int* out) {
  // Five digits keep n below 100,000, so the int cannot overflow before the range check; leading
  // zeros pass, so "0032" gives 32.
  if (text.empty() || text.size() > 5) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  *out = n;
  return true;
}

}  // namespace

bool IsCallerOption(const std::string& name) {
  return name == "--caller" || name == "--nodes" || name == "--per-address" || name == "--minutes";
}

bool ParseCallerOption(const std::string& name, const std::string& value, DoorOptions* out, std::string* error) {
  if (name == "--caller") {
    if (value == "stdio") out->caller = DoorCaller::Stdio;
    else if (value == "telnet") out->caller = DoorCaller::Telnet;
    else if (value == "rlogin") out->caller = DoorCaller::Rlogin;
    else {
      *error = "--caller is stdio, telnet or rlogin, not '" + value + "'";
      return false;
    }
  } else if (name == "--nodes") {
    if (!ParseCount(value, 1, kMaxNodes, &out->nodes)) {
      *error = "--nodes takes 1 to " + std::to_string(kMaxNodes) + ", not '" + value + "'";
      return false;
    }
  } else if (name == "--per-address") {
    if (!ParseCount(value, 0, kMaxNodes, &out->perAddress)) {
      *error = "--per-address takes 0 (no limit) to " + std::to_string(kMaxNodes) + ", not '" + value + "'";
      return false;
    }
  } else if (!ParseMinutes(value, &out->minutesMilliseconds)) {
    *error = "--minutes takes minutes from 0 to " + std::to_string(kMaxIdleMinutes) + " (0: no limit), not '" + value + "'";
    return false;
  }
  return true;
}

bool CallerOptionsFit(const DoorOptions& options, std::string* error) {
  const DoorOptions defaults;
  // Caller options are judged by their values against a default-built DoorOptions, so one given
  // with its default value passes even without --caller.
  if (options.caller != DoorCaller::DropFile) return true;
  if (options.nodes == defaults.nodes && options.perAddress == defaults.perAddress &&
      options.minutesMilliseconds == defaults.minutesMilliseconds)
    return true;
  *error = "--nodes, --per-address and --minutes go with --caller (a drop file names the node and the time)";
  return false;
}
