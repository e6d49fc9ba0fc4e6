// The door launcher's command line, and what it tells the caller at a limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cap_options.h"
#include "door_options.h"
#include "door_status.h"

namespace {

// The outcome of one parse: whether ParseDoorOptions accepted the line, the options it filled in,
// and the message it gave when it refused.
struct Parsed {
  bool ok = false;
  DoorOptions options;
  std::string error;
};

// The launcher's own name is put in front, so cases list only what follows it, and argc counts
// that name as argv[0] does.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "morvadoor");
  Parsed p;
  p.ok = ParseDoorOptions(static_cast<int>(args.size()), args.data(), &p.options, &p.error);
  return p;
}

using Args = std::vector<std::string>;

// Each case is a command line and every field the parser should set; fields the line does not give
// show their defaults, such as inbox "." and an idle limit of 300000 ms.
TEST(DoorOptions, CommandLinesTheLauncherTakes) {
  struct Case {
    std::vector<const char*> args;
    std::string inbox;
    bool utf8;
    // Minutes on the command line times 60000, rounded to the millisecond: "10" gives 600000,
    // "0.05" gives 3000, and "0.0000001" still gives 1 rather than 0.
    int64_t idleMs;
    std::string dropFile;
    DoorProgram program;
    // The program's name comes back lower case whatever case was typed: "BOARDAD" gives "boardad"
    // and "ApPlIcAnT" gives "applicant".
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
    // The first argument is enough to tell the cases apart in a failure message.
    const std::string name = c.args.front();
    // An accepted line is needed before the fields mean anything, so a refusal ends the test here
    // with the parser's message.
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

// Lines the parser must refuse, each with the exact message it gives; the message is compared
// whole.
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
  // Only ok and the message are checked; the options a refused line leaves behind are not looked
  // at.
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.error;
    EXPECT_EQ(c.error, p.error);
  }
  // Idle limits that are no number of minutes from 0 to a day.
  for (const char* idle : {"", ".", "-1", "+1", "1e3", "0x10", "1,5", "1.2.3", "nan", "inf", " 5", "5 ", "1441",
                           "1440.01", "99999999999999999999"}) {
    // The drop file and program are valid, so only the idle value can be refused: signs,
    // exponents, hex, spaces, nan, inf, 1441, 1440.01 and a number past 64 bits all get the same
    // message.
    const Parsed p = Parse({"--idle", idle, "D", "applicant"});
    EXPECT_FALSE(p.ok) << "'" << idle << "'";
    EXPECT_EQ(std::string("--idle takes minutes from 0 to 1440 (0: no limit), not '") + idle + "'", p.error);
  }
}

// The inbox's caps, in both forms: their defaults, 0 for off, the largest each takes,
// and what is no count; in megabytes for the free space, as the inbox wants bytes.
TEST(DoorOptions, TheCapsOnTheInbox) {
  // A line with no cap options gives the defaults: 5 saves per address, 1000 applications held and
  // 64 MB free, the last in bytes as 64 << 20.
  const InboxCaps defaults = CapsFromOptions(Parse({"D", "applicant"}).options);
  EXPECT_EQ(5, defaults.savesPerAddress);
  EXPECT_EQ(1000, defaults.maxApplications);
  EXPECT_EQ(64ll << 20, defaults.minFreeBytes);
  struct Case {
    std::vector<const char*> args;
    // The three caps in InboxCaps's field order: saves per address, applications held, free bytes.
    InboxCaps caps;
  } cases[] = {
      {{"--saves-per-address", "0", "--max-applications", "0", "--min-free-mb", "0", "D", "applicant"}, {0, 0, 0}},
      {{"--saves-per-address=9999", "--max-applications=999999", "--min-free-mb=1000000000", "D", "applicant"},
       {9999, 999999, 1'000'000'000ll << 20}},
      {{"--caller", "telnet", "--saves-per-address", "1", "--max-applications", "2", "--min-free-mb", "3", "applicant"},
       {1, 2, 3ll << 20}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    // The megabytes given on the line are shifted by 20 into bytes, so 1000000000 MB must not
    // overflow.
    const InboxCaps caps = CapsFromOptions(p.options);
    EXPECT_EQ(c.caps.savesPerAddress, caps.savesPerAddress);
    EXPECT_EQ(c.caps.maxApplications, caps.maxApplications);
    EXPECT_EQ(c.caps.minFreeBytes, caps.minFreeBytes);
  }
  // A value each option refuses, and the highest value it takes, which the message names.
  struct Refused {
    const char* option;
    const char* value;
    const char* high;
  } refused[] = {
      {"--saves-per-address", "10000", "9999"},  {"--saves-per-address", "-1", "9999"},
      {"--max-applications", "1000000", "999999"}, {"--max-applications", "", "999999"},
      {"--min-free-mb", "1000000001", "1000000000"}, {"--min-free-mb", "99999999999", "1000000000"},
      {"--min-free-mb", "1e3", "1000000000"},     {"--min-free-mb", " 5", "1000000000"},
  };
  for (const Refused& r : refused) {
    const Parsed p = Parse({r.option, r.value, "D", "applicant"});
    EXPECT_FALSE(p.ok) << r.option << " " << r.value;
    // One message form for all three cap options: the option, the range from 0, and the refused
    // value quoted.
    EXPECT_EQ(std::string(r.option) + " takes 0 (no cap) to " + r.high + ", not '" + r.value + "'", p.error);
  }
  // The line a caller gets says which kind of cap refused the save.
  EXPECT_EQ("", RefusalLine(InboxRefusal::None));
  // The per-address refusal is told as the caller's own limit for the day.
  EXPECT_NE(std::string::npos, RefusalLine(InboxRefusal::SavesPerAddress).find("your address today"));
  // The applications cap and the free-space cap share one line, so the caller sees the same words
  // for either.
  EXPECT_EQ(RefusalLine(InboxRefusal::MaxApplications), RefusalLine(InboxRefusal::MinFree));
  // The free-space line is left out of this loop, since it equals the applications line.
  for (InboxRefusal r : {InboxRefusal::SavesPerAddress, InboxRefusal::MaxApplications})
    EXPECT_GE(79u, RefusalLine(r).size());  // one line on an 80-column screen
}

// The line shown on leaving for each exit status: the time-up and idle statuses get one, while 0,
// a lost link and a usage error get an empty string.
TEST(DoorGoodbye, SaysWhichLimitPassed) {
  struct Case {
    int status;
    int64_t idleMs;
    // Per the cases, an idle limit that is a whole number of minutes is told in minutes, else in
    // seconds, singular for one: 90000 ms gives "90 seconds", and 1 ms is told as 1 second.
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
  // Several cases share a status, so the idle value is printed too.
  for (const Case& c : cases) EXPECT_EQ(c.line, DoorGoodbye(c.status, c.idleMs)) << c.status << " " << c.idleMs;
}

}  // namespace
