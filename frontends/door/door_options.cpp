#include "door_options.h"

#include <algorithm>
#include <cstring>

#include "caller_options.h"
#include "door_status.h"

const char kDoorUsage[] =
    "usage: morvadoor [--inbox DIR] [--charset cp437|utf8] [--idle MINUTES] [--graphics TIER] DROPFILE|--caller stdio|telnet|rlogin "
    "applicant|boardad [ARGS...]";

namespace {

bool SameLetters(const std::string& a, const char* lower) {
  if (a.size() != std::strlen(lower)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

// No sign, exponent or locale; rounded to the nearest millisecond, and a limit that is
// not zero is at least a millisecond.
bool ParseMinutes(const std::string& text, int64_t* milliseconds) {
  int64_t whole = 0, fraction = 0, scale = 1;
  bool dot = false, digits = false;
  for (char c : text) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (!dot) {
        whole = whole * 10 + (c - '0');
        if (whole > kMaxIdleMinutes) return false;
      } else if (scale < 1'000'000'000) {
        fraction = fraction * 10 + (c - '0');
        scale *= 10;
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const int64_t ms = whole * 60'000 + (fraction * 60'000 + scale / 2) / scale;
  if (ms > kMaxIdleMinutes * 60'000) return false;
  *milliseconds = ms == 0 && fraction != 0 ? 1 : ms;
  return true;
}

bool ParseDoorOptions(int argc, const char* const* argv, DoorOptions* out, std::string* error) {
  DoorOptions o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) break;
    std::string name = arg, value;
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const bool callerOption = IsCallerOption(name);
    if (name != "--inbox" && name != "--charset" && name != "--idle" && name != "--graphics" && !callerOption) {
      *error = "unknown option " + name;
      return false;
    }
    if (eq == std::string::npos) {
      if (i + 1 >= argc) {
        *error = name + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (callerOption) {
      if (!ParseCallerOption(name, value, &o, error)) return false;
    } else if (name == "--inbox") {
      if (value.empty()) {
        *error = "--inbox needs a directory";
        return false;
      }
      o.inbox = value;
    } else if (name == "--charset") {
      if (value == "cp437") o.utf8 = false;
      else if (value == "utf8") o.utf8 = true;
      else {
        *error = "--charset is cp437 or utf8, not '" + value + "'";
        return false;
      }
    } else if (name == "--graphics") {
      if (value != "sixel" && value != "kitty" && value != "blocks" && value != "blocks16" && value != "text") {
        *error = "--graphics is sixel, kitty, blocks, blocks16 or text, not '" + value + "'";
        return false;
      }
      o.graphics = value;
    } else if (!ParseMinutes(value, &o.idleMilliseconds)) {
      *error = "--idle takes minutes from 0 to " + std::to_string(kMaxIdleMinutes) + " (0: no limit), not '" + value + "'";
      return false;
    }
  }
  if (!CallerOptionsFit(o, error)) return false;
  const int dropFiles = o.caller == DoorCaller::DropFile ? 1 : 0;
  if (argc - i < 1 + dropFiles) {
    *error = argc - i < dropFiles ? "no drop file given" : "no program given";
    return false;
  }
  if (dropFiles) o.dropFile = argv[i];
  i += dropFiles;
  const std::string program = argv[i];
  if (SameLetters(program, "applicant")) {
    o.program = DoorProgram::Applicant;
    o.programName = "applicant";
  } else if (SameLetters(program, "boardad")) {
    o.program = DoorProgram::BoardAd;
    o.programName = "boardad";
  } else {
    *error = "unknown program '" + program + "' (applicant or boardad)";
    return false;
  }
  if (dropFiles && o.dropFile.empty()) {
    *error = "no drop file given";
    return false;
  }
  o.programArgs.assign(argv + i + 1, argv + argc);
  *out = std::move(o);
  return true;
}

std::string DoorGoodbye(int status, int64_t idleMilliseconds) {
  if (status == kDoorTimeUpStatus) return "Time is up. Goodbye.";
  if (status != kDoorIdleStatus) return "";
  std::string amount;
  if (idleMilliseconds % 60'000 == 0) {
    const int64_t minutes = idleMilliseconds / 60'000;
    amount = std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  } else {
    const int64_t seconds = std::max<int64_t>(1, (idleMilliseconds + 500) / 1000);
    amount = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return "No key for " + amount + ". Goodbye.";
}
