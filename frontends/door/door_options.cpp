/*
 * Turns the launcher's command line into a DoorOptions and supplies the text around it: the usage
 * line, the status table for --help, and the goodbye line for a limit. ParseDoorOptions walks the
 * leading --options. It hands caller options and cap options to their own parsers and --idle to
 * ParseMinutes, then checks the whole set with CallerOptionsFit. Only after that does it take the
 * drop file, the program and the program's arguments. DoorGoodbye turns the idle milliseconds that
 * ParseMinutes produced back into words.
 */
#include "door_options.h"

#include <algorithm>
#include <cstring>

#include "cap_options.h"
#include "caller_options.h"
#include "door_status.h"
#include "dos_names.h"

const char kDoorUsage[] =
    "usage: morvadoor [--inbox DIR] [--charset cp437|utf8] [--idle MINUTES] [--graphics TIER] [--saves-per-address N] "
    "[--max-applications N] [--min-free-mb N] DROPFILE|--caller stdio|telnet|rlogin "
    "applicant|boardad [ARGS...]";

// The status field is text so that ranges such as "2-5" and "128 + N" fit; kDoorStatusCount is
// derived from the array's size, so entries can be added without touching it.
const DoorStatusLine kDoorStatuses[] = {
    {"0, 2-5, 100-101", "the program ended by itself: 0, or its runtime error's number (2 file not found, "
                        "3 path not found, 4 too many open files, 5 access denied, 100 read past the end, "
                        "101 disk write error); a save refused by a cap of the inbox is 5 (--saves-per-address, "
                        "--max-applications) or 101 (--min-free-mb), and the caller was told why"},
    {"255", "the caller pressed Ctrl+C (the PC's Ctrl+Break ends the program)"},
    {"64", "a usage error on the command line; nothing was sent to the caller"},
    {"65", "the drop file is missing or malformed (the message names the file and line); nothing was sent"},
    {"67", "--caller rlogin: the rlogin opening was malformed, late or cut off; nothing was sent"},
    {"68", "--caller: --per-address callers from the caller's address are on; the caller was told"},
    {"69", "--caller: all --nodes lines are busy; the caller was told"},
    {"71", "the terminal could not be set up on the connection, or (--caller stdio) there is none: the "
           "caller was told so"},
    {"73", "the inbox cannot be one (missing, not writable, neither unnamed nor temporary files), or is gone during "
           "the session"},
    {"74", "the connection was lost: end of input, a failed write, a hang-up (SIGHUP), or a caller who sent "
           "protocol requests without reading the answers"},
    {"75", "no key for the idle limit (--idle)"},
    {"76", "the time the drop file left is used up (or there was none)"},
    {"128 + N", "ended by signal N from the BBS or the system (SIGTERM 143, SIGINT 130, SIGQUIT 131)"},
};
const int kDoorStatusCount = static_cast<int>(sizeof kDoorStatuses / sizeof kDoorStatuses[0]);

// No sign, exponent or locale; rounded to the nearest millisecond, and a limit that is
// not zero is at least a millisecond.
bool ParseMinutes(const std::string& text, int64_t* milliseconds) {
  // fraction holds the digits after the dot and scale is 10 to the power of their count; only the
  // first nine such digits are kept, so fraction * 60,000 stays far inside int64_t.
  int64_t whole = 0, fraction = 0, scale = 1;
  bool dot = false, digits = false;
  for (char c : text) {
    // A second dot falls to the last branch and fails the parse.
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (!dot) {
        whole = whole * 10 + (c - '0');
        // Checked per digit, so a long run of digits fails before whole can overflow.
        if (whole > kMaxIdleMinutes) return false;
      } else if (scale < 1'000'000'000) {
        fraction = fraction * 10 + (c - '0');
        scale *= 10;
      }
    } else {
      return false;
    }
  }
  // An empty string or a lone "." has no digits and is refused.
  if (!digits) return false;
  // The fraction of a minute is rounded half up to milliseconds: "1.5" gives 60,000 + (300,000 +
  // 5) / 10 = 90,000. "1440.5" passes the per-digit check but fails here.
  const int64_t ms = whole * 60'000 + (fraction * 60'000 + scale / 2) / scale;
  if (ms > kMaxIdleMinutes * 60'000) return false;
  *milliseconds = ms == 0 && fraction != 0 ? 1 : ms;
  return true;
}

bool ParseDoorOptions(int argc, const char* const* argv, DoorOptions* out, std::string* error) {
  DoorOptions o;
  // i outlives the loop: it stops at the first argument that is not an option, or just past "--".
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // A lone "-" or anything not starting with "--" is the first positional argument, so nothing
    // after it is read as an option.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) break;
    std::string name = arg, value;
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // --help returns at once and ignores the rest of the line; "--help=x" falls through to the
    // unknown-option error.
    if (name == "--help" && eq == std::string::npos) {
      o.help = true;
      *out = std::move(o);
      return true;
    }
    const bool callerOption = IsCallerOption(name);
    const bool capOption = IsCapOption(name);
    if (name != "--inbox" && name != "--charset" && name != "--idle" && name != "--graphics" && !callerOption &&
        !capOption) {
      *error = "unknown option " + name;
      return false;
    }
    if (eq == std::string::npos) {
      if (i + 1 >= argc) {
        *error = name + " needs a value";
        return false;
      }
      // The next argument is taken as the value even when it starts with "--".
      value = argv[++i];
    }
    if (callerOption) {
      if (!ParseCallerOption(name, value, &o, error)) return false;
    } else if (capOption) {
      if (!ParseCapOption(name, value, &o, error)) return false;
    } else if (name == "--inbox") {
      if (value.empty()) {
        *error = "--inbox needs a directory";
        return false;
      }
      o.inbox = value;
    } else if (name == "--charset") {
      o.charsetGiven = true;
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
  // Enough arguments must remain for the drop file (for a drop-file caller) and the program. With
  // only "DOOR32.SYS" left, argc - i is 1, which is not below dropFiles, so the message is "no
  // program given".
  if (argc - i < 1 + dropFiles) {
    *error = argc - i < dropFiles ? "no drop file given" : "no program given";
    return false;
  }
  if (dropFiles) o.dropFile = argv[i];
  i += dropFiles;
  const std::string program = argv[i];
  // The program name may be in any case, and programName is stored in lower case whatever was
  // typed.
  if (SameTextButCase(program, "applicant")) {
    o.program = DoorProgram::Applicant;
    o.programName = "applicant";
  } else if (SameTextButCase(program, "boardad")) {
    o.program = DoorProgram::BoardAd;
    o.programName = "boardad";
  } else {
    *error = "unknown program '" + program + "' (applicant or boardad)";
    return false;
  }
  // An empty drop file argument is only reported after the program name has passed.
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
  // 300,000 gives "5 minutes"; 90,000 is not whole minutes and gives "90 seconds".
  if (idleMilliseconds % 60'000 == 0) {
    const int64_t minutes = idleMilliseconds / 60'000;
    amount = std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  } else {
    // Rounded to the nearest second, but never below one: 1 ms gives "1 second".
    const int64_t seconds = std::max<int64_t>(1, (idleMilliseconds + 500) / 1000);
    amount = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return "No key for " + amount + ". Goodbye.";
}
