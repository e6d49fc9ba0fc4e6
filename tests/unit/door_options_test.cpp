// The door launcher's command line, and what it tells the caller at a limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_options.h"
#include "door_status.h"

namespace {

struct Parsed {
  bool ok = false;
  DoorOptions options;
  std::string error;
};

Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "morvadoor");
  Parsed p;
  p.ok = ParseDoorOptions(static_cast<int>(args.size()), args.data(), &p.options, &p.error);
  return p;
}

using Args = std::vector<std::string>;

TEST(DoorOptions, CommandLinesTheLauncherTakes) {
  struct Case {
    std::vector<const char*> args;
    std::string inbox;
    bool utf8;
    int64_t idleMs;
    std::string dropFile;
    DoorProgram program;
    std::string programName;
    Args programArgs;
  } cases[] = {
      {{"door32.sys", "applicant"}, ".", false, 300'000, "door32.sys", DoorProgram::Applicant, "applicant", {}},
      {{"--inbox", "/var/spool/morva", "--charset", "utf8", "--idle", "10", "D", "BOARDAD"},
       "/var/spool/morva", true, 600'000, "D", DoorProgram::BoardAd, "boardad", {}},
      {{"--inbox=in", "--charset=cp437", "--idle=0", "D", "ApPlIcAnT", "/VIEW", "AB-art.APP"},
       "in", false, 0, "D", DoorProgram::Applicant, "applicant", {"/VIEW", "AB-art.APP"}},
      // Fractions of a minute, rounded to the millisecond; a tiny one is still a limit.
      {{"--idle", "0.05", "D", "applicant"}, ".", false, 3'000, "D", DoorProgram::Applicant, "applicant", {}},
      {{"--idle", ".5", "D", "applicant"}, ".", false, 30'000, "D", DoorProgram::Applicant, "applicant", {}},
      {{"--idle", "2.", "D", "applicant"}, ".", false, 120'000, "D", DoorProgram::Applicant, "applicant", {}},
      {{"--idle", "0.00003", "D", "applicant"}, ".", false, 2, "D", DoorProgram::Applicant, "applicant", {}},
      {{"--idle", "0.0000001", "D", "applicant"}, ".", false, 1, "D", DoorProgram::Applicant, "applicant", {}},
      {{"--idle", "1440", "D", "applicant"}, ".", false, 86'400'000, "D", DoorProgram::Applicant, "applicant", {}},
      // The last of an option given twice counts.
      {{"--idle", "1", "--idle", "2", "D", "applicant"}, ".", false, 120'000, "D", DoorProgram::Applicant,
       "applicant", {}},
      // What follows the program is the program's, options and "--" alike.
      {{"D", "applicant", "--inbox", "x", "--"}, ".", false, 300'000, "D", DoorProgram::Applicant, "applicant",
       {"--inbox", "x", "--"}},
      // "--" ends the options: a drop file whose name starts with dashes.
      {{"--", "--odd.sys", "boardad"}, ".", false, 300'000, "--odd.sys", DoorProgram::BoardAd, "boardad", {}},
      {{"-", "boardad"}, ".", false, 300'000, "-", DoorProgram::BoardAd, "boardad", {}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    const std::string name = c.args.front();
    ASSERT_TRUE(p.ok) << name << ": " << p.error;
    EXPECT_EQ(c.inbox, p.options.inbox) << name;
    EXPECT_EQ(c.utf8, p.options.utf8) << name;
    EXPECT_EQ(c.idleMs, p.options.idleMilliseconds) << name;
    EXPECT_EQ(c.dropFile, p.options.dropFile) << name;
    EXPECT_EQ(c.program, p.options.program) << name;
    EXPECT_EQ(c.programName, p.options.programName) << name;
    EXPECT_EQ(c.programArgs, p.options.programArgs) << name;
  }
}

TEST(DoorOptions, CommandLinesThatAreUsageErrors) {
  struct Case {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{}, "no drop file given"},
      {{"door32.sys"}, "no program given"},
      {{"--inbox", "x", "door32.sys"}, "no program given"},
      {{"door32.sys", "command.com"}, "unknown program 'command.com' (applicant or boardad)"},
      {{"door32.sys", "applicant.exe"}, "unknown program 'applicant.exe' (applicant or boardad)"},
      {{"door32.sys", "../applicant"}, "unknown program '../applicant' (applicant or boardad)"},
      {{"door32.sys", ""}, "unknown program '' (applicant or boardad)"},
      {{"", "applicant"}, "no drop file given"},
      {{"--verbose", "D", "applicant"}, "unknown option --verbose"},
      {{"--inbox"}, "--inbox needs a value"},
      {{"--inbox=", "D", "applicant"}, "--inbox needs a directory"},
      {{"--charset", "latin1", "D", "applicant"}, "--charset is cp437 or utf8, not 'latin1'"},
      {{"--charset", "UTF8", "D", "applicant"}, "--charset is cp437 or utf8, not 'UTF8'"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.error;
    EXPECT_EQ(c.error, p.error);
  }
  // Idle limits that are no number of minutes from 0 to a day.
  for (const char* idle : {"", ".", "-1", "+1", "1e3", "0x10", "1,5", "1.2.3", "nan", "inf", " 5", "5 ", "1441",
                           "1440.01", "99999999999999999999"}) {
    const Parsed p = Parse({"--idle", idle, "D", "applicant"});
    EXPECT_FALSE(p.ok) << "'" << idle << "'";
    EXPECT_EQ(std::string("--idle takes minutes from 0 to 1440 (0: no limit), not '") + idle + "'", p.error);
  }
}

TEST(DoorGoodbye, SaysWhichLimitPassed) {
  struct Case {
    int status;
    int64_t idleMs;
    std::string line;
  } cases[] = {
      {kDoorTimeUpStatus, 300'000, "Time is up. Goodbye."},
      {kDoorIdleStatus, 300'000, "No key for 5 minutes. Goodbye."},
      {kDoorIdleStatus, 60'000, "No key for 1 minute. Goodbye."},
      {kDoorIdleStatus, 3'000, "No key for 3 seconds. Goodbye."},
      {kDoorIdleStatus, 1'000, "No key for 1 second. Goodbye."},
      {kDoorIdleStatus, 90'000, "No key for 90 seconds. Goodbye."},
      {kDoorIdleStatus, 1, "No key for 1 second. Goodbye."},
      {0, 300'000, ""},
      {kDoorLinkLostStatus, 300'000, ""},
      {kDoorUsageStatus, 300'000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, DoorGoodbye(c.status, c.idleMs)) << c.status << " " << c.idleMs;
}

}  // namespace
