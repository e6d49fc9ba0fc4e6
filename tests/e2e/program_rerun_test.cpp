// Both programs run again and again in one process, through RunProgram as their
// executables run them, must each time leave what a fresh process leaves: the machine's
// and the program's resets bring everything back to power-on, so nothing of one run (or
// of the other program) reaches the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board_ad.h"
#include "entry.h"
#include "program_runner.h"
#include "run_program.h"

namespace {

struct Program {
  const char* name;
  std::string binary;
  std::vector<std::string> args;
  void (*entry)();
  void (*reset)();
  std::string script;
  std::vector<std::string> dumps;  // the prefixes the script writes
  std::vector<std::string> files;  // other files the run leaves
  std::vector<std::string> given;  // files the run needs in its directory, from the fresh form run
};

// The menu moved, a form abandoned and one saved, the menu again, the credits.
std::string FormScript() {
  std::string s = "dump menu\nkey Right\nkey Right\ndump moved\nkey Enter\ntext abandoned\nkey Esc\ndump back\n";
  s += "key Left\nkey Enter\n";
  for (int i = 1; i <= 24; ++i) s += (i == 2 ? "text KR\n" : "text a" + std::to_string(i) + "\n") + "key Enter\n";
  return s + "dump saved\nkey Esc\nat-exit dump end\n";
}

const std::string kViewScript =
    "text KR-cod.APP\nkey Enter\ndump page1\nkey PgDn\ndump page2\nkey Esc\nat-exit dump end\n";

// Long enough for the background's turning speed to be drawn anew a few times; the
// Space stays in the keyboard buffer when the program ends.
const std::string kAdScript =
    "wait 3000\ndump first\nwait 4000\ndump second\nwait 5000\ndump third\nkey Esc\nkey Space\n"
    "at-exit dump end\n";

std::vector<Program> Programs() {
  return {
      {"applicant", APPLICANT_BINARY, {}, ApplicantMain, ResetApplicant, FormScript(),
       {"menu", "moved", "back", "saved", "end"}, {"KR-cod.APP"}, {}},
      {"boardad", BOARDAD_BINARY, {}, BoardAdMain, ResetBoardAd, kAdScript, {"first", "second", "third", "end"}, {}, {}},
      {"applicant", APPLICANT_BINARY, {"/view"}, ApplicantMain, ResetApplicant, kViewScript,
       {"page1", "page2", "end"}, {}, {"KR-cod.APP"}},
  };
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// Runs the program in this process, in `dir`, as its main() does.
int RunInProcess(const Program& p, const TempDir& dir) {
  {
    std::ofstream script(dir / ".script", std::ios::binary);
    script << p.script;
  }
  setenv("MORVA_VIDEO", "headless", 1);
  setenv("MORVA_SCRIPT", (dir / ".script").c_str(), 1);
  std::vector<std::string> args = {p.name};
  args.insert(args.end(), p.args.begin(), p.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.path().c_str()) != 0) return -1;
  int status = RunProgram(static_cast<int>(args.size()), argv.data(), p.name, p.entry, p.reset);
  if (chdir(cwd) != 0) return -1;
  return status;
}

void ExpectSameFiles(const Program& p, const TempDir& fresh, const TempDir& again, const std::string& what) {
  for (const std::string& d : p.dumps)
    for (const char* ext : {".text", ".vram", ".dac", ".txt"}) {
      std::vector<uint8_t> a = ReadBytes(fresh / (d + ext)), b = ReadBytes(again / (d + ext));
      ASSERT_FALSE(a.empty()) << p.name << " wrote no " << d << ext;
      EXPECT_TRUE(a == b) << what << ": " << p.name << " " << d << ext << " differs from a fresh run's";
    }
  for (const std::string& f : p.files) {
    ASSERT_TRUE(FileExists(fresh / f)) << f;
    EXPECT_TRUE(ReadBytes(fresh / f) == ReadBytes(again / f)) << what << ": " << p.name << " " << f;
  }
}

TEST(ProgramRerun, EveryRunInOneProcessLeavesWhatAFreshProcessLeaves) {
  std::vector<Program> programs = Programs();
  std::vector<TempDir> fresh(programs.size());
  for (size_t i = 0; i < programs.size(); ++i) {
    const Program& p = programs[i];
    for (const std::string& g : p.given) CopyFile(fresh[0] / g, fresh[i] / g);
    RunResult r = RunHeadless(p.binary, p.args, p.script, fresh[i].path());
    ASSERT_EQ(0, r.status) << p.name << ": " << r.err;
  }
  // Twice round all of them: each program's second run follows both of the others.
  for (int round = 1; round <= 2; ++round) {
    for (size_t i = 0; i < programs.size(); ++i) {
      const Program& p = programs[i];
      TempDir dir;
      for (const std::string& g : p.given) CopyFile(fresh[0] / g, dir / g);
      ASSERT_EQ(0, RunInProcess(p, dir)) << p.name;
      ExpectSameFiles(p, fresh[i], dir, "in-process run " + std::to_string(round));
    }
  }
}

}  // namespace
