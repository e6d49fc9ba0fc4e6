// The door launcher's command line:
//   morvadoor [--inbox DIR] [--charset cp437|utf8] [--idle MINUTES] DROPFILE PROGRAM [ARGS...]
//   morvadoor --help
// Options come before the drop file (also as --name=value; "--" ends them); PROGRAM is
// applicant or boardad in any case, and what follows it is the program's own command
// line, passed on as it is. Also what the launcher makes of the drop file's time and the
// idle limit, and the line the caller gets when one of them passes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class DoorProgram { Applicant, BoardAd };

struct DoorOptions {
  bool help = false;  // --help: the help text on standard output, nothing else done
  std::string inbox = ".";
  bool utf8 = false;
  int64_t idleMilliseconds = 5 * 60 * 1000;  // 0: no idle limit
  std::string dropFile;
  DoorProgram program = DoorProgram::Applicant;
  std::string programName;                // as the program calls itself
  std::vector<std::string> programArgs;   // after PROGRAM
};

// The usage line, for standard error.
extern const char kDoorUsage[];
// The whole help (--help): the forms, the options, the environment variables and every
// exit status (door_status.h), on standard output. The one place to extend.
std::string DoorHelp();
// The longest idle limit: a day.
constexpr int64_t kMaxIdleMinutes = 24 * 60;

// Reads argv[1..argc-1]. False with `error` set to what is wrong (one line, without the
// usage) when the command line is not one the launcher takes.
bool ParseDoorOptions(int argc, const char* const* argv, DoorOptions* out, std::string* error);

// What the caller is told when the session ends on a limit (`status` a door status of
// door_status.h), without a line end; empty for any other status.
std::string DoorGoodbye(int status, int64_t idleMilliseconds);
