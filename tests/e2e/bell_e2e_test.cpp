// The PC's beeps in headless runs of the programs: the bells the dump counts, and the
// machine time each takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

const std::string kApplicant = APPLICANT_BINARY;
const std::string kBoardAd = BOARDAD_BINARY;

constexpr long kBellUs = 484'375;    // 31/64 s
constexpr long kKeyLostUs = 62'500;  // 1/16 s

// A record for the viewer: the given fields (1-based), the kind in field 25.
std::string Record(const std::map<int, std::string>& fields) {
  std::string record(2000, '\0');
  for (const auto& [n, text] : fields) record.replace(static_cast<size_t>(n - 1) * 80, text.size(), text);
  record.replace(24 * 80, 6, "artist");
  return record;
}

struct Program {
  std::string binary;
  std::vector<std::string> args;
  std::string record;  // written as V.APP when not empty
  std::string script;
};

// Runs and returns the dumps the script names, by name.
std::map<std::string, StateDump> Play(const Program& run, const std::vector<std::string>& dumps, int* status) {
  TempDir dir;
  if (!run.record.empty()) std::ofstream(dir / "V.APP", std::ios::binary) << run.record;
  RunResult r = RunHeadless(run.binary, run.args, run.script, dir.path());
  *status = r.status;
  std::map<std::string, StateDump> out;
  for (const std::string& name : dumps) out[name] = ReadDump(dir / name);
  return out;
}

const std::string kFillFifteen = "abcdefghijklmno";
const std::string kTwenty = "abcdefghijklmnopqrst";

TEST(Bells, CountedWhereThePcBeeps) {
  struct Case {
    const char* name;
    Program run;
    std::vector<std::pair<std::string, long>> bells;  // dump, bells so far
  } cases[] = {
      {"Ctrl+G echoed in a field, again and again",
       {kApplicant, {}, "", "key Enter\ndump a\nkey 7\ndump b\nkey 7\ntext xy\nkey 7\ndump c\nkey Esc\nkey Esc\n"},
       {{"a", 0}, {"b", 1}, {"c", 3}}},
      {"Ctrl+G on the title menu is no echo", {kApplicant, {}, "", "key 7\ndump a\nkey Esc\n"}, {{"a", 0}}},
      {"Ctrl+G into a full field is dropped",
       {kApplicant, {}, "", "key Enter\nkey Enter\ntext AB\nkey 7\ndump a\nkey Esc\nkey Esc\n"},
       {{"a", 0}}},
      {"fields holding code 7 in the viewer, page by page",
       {kApplicant,
        {"/VIEW"},
        Record({{1, "A\a\aB"}, {14, "\a"}, {15, "x\ay"}}),
        "text V.APP\nkey Enter\ndump page1\nkey PgDn\ndump page2\nkey PgUp\ndump again\nkey Esc\n"},
       {{"page1", 3}, {"page2", 4}, {"again", 7}}},
      {"code 7 after a field's zero is not shown",
       {kApplicant, {"/VIEW"}, Record({{1, std::string("A\0\a", 3)}}), "text V.APP\nkey Enter\ndump page1\nkey Esc\n"},
       {{"page1", 0}}},
      {"twenty keys at once into a field: five lost",
       {kApplicant, {}, "", "key Enter\nburst " + kTwenty + "\ndump a\nkey Esc\nkey Esc\n"},
       {{"a", 5}}},
      {"fifteen keys at once, then more typed: none lost",
       {kApplicant, {}, "", "key Enter\nburst " + kFillFifteen + "\ntext pqr\ndump a\nkey Esc\nkey Esc\n"},
       {{"a", 0}}},
      {"twenty keys at once into the advertisement",
       {kBoardAd, {}, "", "burst " + kTwenty + "\nat-exit dump end\n"},
       {{"end", 5}}},
      // The advertisement only looks at its first key before it fades out, so the typed
      // key finds the buffer full: it waits for room, without a beep.
      {"a typed key after the advertisement's full buffer",
       {kBoardAd, {}, "", "burst " + kFillFifteen + "\ntext x\nat-exit dump end\n"},
       {{"end", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (const auto& [name, bells] : c.bells) names.push_back(name);
    int status = -1;
    std::map<std::string, StateDump> dumps = Play(c.run, names, &status);
    for (const auto& [name, bells] : c.bells) {
      ASSERT_TRUE(dumps[name].ok) << name << " (status " << status << ")";
      EXPECT_EQ(bells, dumps[name].Number("bells")) << name;
    }
  }
}

// What a burst left: the field shows what was typed, the keys that fitted are waiting.
TEST(Bells, KeysThatFitStayAndTheRestAreLost) {
  int status = -1;
  auto lost = Play({kApplicant, {}, "", "key Enter\nburst " + kTwenty + "\nwait 1\ndump a\n"}, {"a"}, &status);
  // The wait lets the field take what the buffer held: the first fifteen keys.
  EXPECT_EQ(kFillFifteen, lost["a"].Row(16, 18, 15));
  EXPECT_EQ('.', lost["a"].Char(33, 16));
  EXPECT_EQ(5, lost["a"].Number("bells"));

  auto kept = Play({kApplicant, {}, "", "key Enter\nburst " + kFillFifteen + "\ntext pqr\nwait 1\ndump a\n"}, {"a"},
                   &status);
  EXPECT_EQ(kFillFifteen + "pqr", kept["a"].Row(16, 18, 18));
  EXPECT_EQ(0, kept["a"].Number("bells"));
}

// A run with beeps against the same run without: at the dump right after them, the
// machine clock is ahead by the beeps' length (to the microsecond the dump shows).
TEST(Bells, EachBeepIsItsLengthOfMachineTime) {
  struct Case {
    const char* name;
    Program beeping, quiet;
    long microseconds;
  } cases[] = {
      {"a Ctrl+G in a field",
       {kApplicant, {}, "", "key Enter\ntext ab\nkey 7\ndump a\n"},
       {kApplicant, {}, "", "key Enter\ntext ab\ntext x\ndump a\n"},
       kBellUs},
      {"three fields holding code 7 in the viewer",
       {kApplicant, {"/VIEW"}, Record({{1, "\a"}, {8, "\a\a"}}), "text V.APP\nkey Enter\ndump a\n"},
       {kApplicant, {"/VIEW"}, Record({{1, "x"}, {8, "xx"}}), "text V.APP\nkey Enter\ndump a\n"},
       3 * kBellUs},
      {"five keys lost to a full buffer",
       {kApplicant, {}, "", "key Enter\nburst " + kTwenty + "\ndump a\n"},
       {kApplicant, {}, "", "key Enter\nburst " + kFillFifteen + "\ndump a\n"},
       5 * kKeyLostUs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    StateDump beeping = Play(c.beeping, {"a"}, &status)["a"];
    StateDump quiet = Play(c.quiet, {"a"}, &status)["a"];
    ASSERT_TRUE(beeping.ok);
    ASSERT_TRUE(quiet.ok);
    EXPECT_EQ(0, quiet.Number("bells"));
    // The beeps' ticks are a whole number of dot-clock ticks, not of microseconds: the
    // two times round down apart by at most one.
    EXPECT_NEAR(static_cast<double>(c.microseconds),
                static_cast<double>(beeping.Number("time_us") - quiet.Number("time_us")), 1.0);
  }
}

}  // namespace
