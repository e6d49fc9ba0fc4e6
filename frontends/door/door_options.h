// The door launcher's command line:
//   morvadoor [--inbox DIR] [--charset cp437|utf8] [--idle MINUTES] [--graphics TIER]
//             [--saves-per-address N] [--max-applications N] [--min-free-mb N]
//             DROPFILE PROGRAM [ARGS...]
// TIER is how the 256-colour screen is shown (sixel, kitty, blocks, blocks16 or text),
// over what the caller's rate and terminal choose.
//   morvadoor --caller stdio|telnet|rlogin [...] PROGRAM [ARGS...] (caller_options.h)
//   morvadoor --help | --version
// Options come before the drop file (also as --name=value; "--" ends them); PROGRAM is
// applicant or boardad in any case, and what follows it is the program's own command
// line, passed on as it is. Also what the launcher makes of the drop file's time and the
// idle limit, and the line the caller gets when one of them passes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class DoorProgram { Applicant, BoardAd };
// Who gives the caller: a BBS's drop file, or the connection itself (caller_mode.h).
enum class DoorCaller { DropFile, Stdio, Telnet, Rlogin };

struct DoorOptions {
  bool help = false;  // --help: the help text on standard output, nothing else done
  std::string inbox = ".";
  bool utf8 = false;
  bool charsetGiven = false;  // --charset: else a stdio caller's terminal decides (caller_mode.h)
  int64_t idleMilliseconds = 5 * 60 * 1000;  // 0: no idle limit
  std::string graphics;                      // empty: by the rate and the terminal
  std::string dropFile;                   // with DoorCaller::DropFile only
  DoorCaller caller = DoorCaller::DropFile;
  int nodes = 32;                         // --caller: callers at once
  int perAddress = 4;                     // --caller: from one address at once (0: any)
  int64_t minutesMilliseconds = 60 * 60 * 1000;  // --caller: the time for a session
  // The inbox's caps (cap_options.h; 0: off). Per address applies where one is known.
  int savesPerAddress = 5;                // a day
  int maxApplications = 1000;
  int64_t minFreeMegabytes = 64;
  DoorProgram program = DoorProgram::Applicant;
  std::string programName;                // as the program calls itself
  std::vector<std::string> programArgs;   // after PROGRAM
};

// Minutes as digits with at most one '.', from 0 to kMaxIdleMinutes, to milliseconds.
bool ParseMinutes(const std::string& text, int64_t* milliseconds);

// The usage line, for standard error.
extern const char kDoorUsage[];
// The longest idle limit: a day.
constexpr int64_t kMaxIdleMinutes = 24 * 60;

// Reads argv[1..argc-1]. False with `error` set to what is wrong (one line, without the
// usage) when the command line is not one the launcher takes.
bool ParseDoorOptions(int argc, const char* const* argv, DoorOptions* out, std::string* error);

// What the caller is told when the session ends on a limit (`status` a door status of
// door_status.h), without a line end; empty for any other status.
std::string DoorGoodbye(int status, int64_t idleMilliseconds);
