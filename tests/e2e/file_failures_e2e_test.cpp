// The file failures of applicant end to end: each ends the program with the DOS error
// number as its exit status and the "Runtime error" report, on the screen and on
// standard error, and leaves the file system as the failure found it. Plus the rule that
// no abbreviation, whatever its bytes, puts a file outside the working directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app_record.h"
#include "dos_files.h"
#include "dos_runtime.h"
#include "mount_namespace.h"
#include "program_runner.h"
#include "test_host.h"

namespace {

const std::string kApplicant = APPLICANT_BINARY;

// Whether a row of the screen starts with `text`, and which.
int RowStartingWith(const StateDump& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (screen.Row(row, 1, static_cast<int>(text.size())) == text) return row;
  return 0;
}

// Whether the child has ended, without reaping it: Finish still gets its status.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Reads all `size` bytes that the child writes into the named pipe `path`. False when the
// child stops writing or ends first.
bool ReadPipe(const std::string& path, size_t size, pid_t pid) {
  // Non-blocking, so that a child that never comes cannot hold the test; a reader that
  // has not seen a writer yet gets neither data nor a hang-up from poll.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  size_t got = 0;
  char buffer[8192];
  while (got < size) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      ssize_t n = read(fd, buffer, std::min(sizeof buffer, size - got));
      if (n > 0) {
        got += static_cast<size_t>(n);
        continue;
      }
      if (n == 0) break;  // the writer closed the pipe before the end
    }
    if (Ended(pid)) break;
  }
  close(fd);
  return got == size;
}

// A gate between the script and the test: a "dump PREFIX" line whose PREFIX.vram and
// PREFIX.text are named pipes. The program writes the dump's files one after the other,
// and opening a named pipe for writing waits for a reader. Reached reads the whole
// .vram: the program is at that line and waits to open .text, and stays there (whatever
// the pipe's buffer holds) until Release opens .text and reads it. Neither reaps the child.
class Gate {
 public:
  explicit Gate(std::string prefix) : prefix_(std::move(prefix)) {
    made_ = mkfifo((prefix_ + ".vram").c_str(), 0644) == 0 && mkfifo((prefix_ + ".text").c_str(), 0644) == 0;
  }
  bool made() const { return made_; }
  bool Reached(pid_t pid) const { return ReadPipe(prefix_ + ".vram", 65536, pid); }
  bool Release(pid_t pid) const { return ReadPipe(prefix_ + ".text", 4000, pid); }

 private:
  std::string prefix_;
  bool made_ = false;
};

// The keys of an artist form with abbreviation KR, every other answer empty; `beforeLast`
// comes before the Enter of the 24th answer, which saves.
std::string ArtistFormScript(const std::string& beforeLast = "") {
  std::string s = "key Enter\n";
  for (int field = 1; field <= 24; ++field) {
    if (field == 2) s += "text KR\n";
    if (field == 24) s += beforeLast;
    s += "key Enter\n";
  }
  return s;
}

// What every failed save leaves: the status, the report on standard error and on the
// black screen in text mode.
void ExpectSaveReport(const RunResult& r, const StateDump& end, int code) {
  const std::string report = "Runtime error " + std::to_string(code) + " at SaveApplication.";
  EXPECT_EQ(code, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find(report)) << r.err;
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(0x03, end.Number("mode"));
  EXPECT_NE(0, RowStartingWith(end, report));
  EXPECT_EQ(0, end.dac[7 * 3]);  // the palette is still faded to black
}

TEST(FileFailures, SaveAfterTheWorkingDirectoryWasRemovedFailsWith3) {
  TempDir outer;
  const std::string work = outer / "work";
  ASSERT_EQ(0, mkdir(work.c_str(), 0755));
  Gate filled(outer / "filled");
  ASSERT_TRUE(filled.made()) << std::strerror(errno);
  const std::string script = ArtistFormScript("dump " + (outer / "filled") + "\n") + "at-exit dump " + (outer / "end") + "\n";
  Child child = StartHeadless(kApplicant, {}, script, work, {outer.path(), {}, nullptr});
  // The directory goes while the program waits at the gate, before the Enter that saves.
  bool reached = filled.Reached(child.pid);
  EXPECT_TRUE(reached);
  EXPECT_EQ(0, rmdir(work.c_str())) << std::strerror(errno);
  bool released = reached && filled.Release(child.pid);
  EXPECT_TRUE(released);
  if (!released) kill(child.pid, SIGKILL);  // never left waiting at the gate
  RunResult r = Finish(child);
  ExpectSaveReport(r, ReadDump(outer / "end"), 3);
  EXPECT_FALSE(FileExists(work));
  // Nothing was created anywhere else instead.
  EXPECT_EQ((std::set<std::string>{"end.dac", "end.text", "end.txt", "end.vram", "filled.dac", "filled.text",
                                   "filled.txt", "filled.vram", ".script", ".stderr", ".stdout"}),
            Entries(outer.path()));
}

// The disk cannot take the record: 101, and the file created before the write stays
// behind with what the write stored (nothing: the disk had no room at all).
TEST(FileFailures, SaveOnAFullTmpfsFailsWith101) {
  TempDir outer;
  const std::string work = outer / "work";
  ASSERT_EQ(0, mkdir(work.c_str(), 0755));
  constexpr int kMountRefused = 99;
  // A 16 KiB tmpfs over the working directory, filled up; it lives in the child's own
  // mount namespace, so the test sees it only through the child's /proc/PID/cwd, and only
  // while the child waits at the gate on its way out.
  auto mountFullDisk = [&]() -> int {
    if (!OwnMountNamespace() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", work.c_str(), "tmpfs", 0, "size=16k") != 0) {
      std::ofstream(outer / "mount-error") << std::strerror(errno);  // the child's stderr is not yet the file
      return kMountRefused;
    }
    int fd = open((work + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    static char block[4096];
    while (fd >= 0 && write(fd, block, sizeof block) > 0) {
    }
    if (fd < 0 || errno != ENOSPC) return 98;
    close(fd);
    return 0;
  };
  Gate leaving(outer / "leaving");
  ASSERT_TRUE(leaving.made()) << std::strerror(errno);
  Child child = StartHeadless(
      kApplicant, {}, ArtistFormScript() + "at-exit dump " + (outer / "end") + "\nat-exit dump " + (outer / "leaving") + "\n",
      work, {outer.path(), {}, mountFullDisk});
  std::set<std::string> left;
  struct stat record {};
  bool recordThere = false;
  if (leaving.Reached(child.pid)) {
    const std::string cwd = "/proc/" + std::to_string(child.pid) + "/cwd";
    left = Entries(cwd);
    recordThere = stat((cwd + "/KR-art.APP").c_str(), &record) == 0;
    if (!leaving.Release(child.pid)) kill(child.pid, SIGKILL);
  }
  RunResult r = Finish(child);
  if (r.status == kMountRefused) {
    const std::string why = "cannot mount a tmpfs here, not even in a user namespace: " + ReadText(outer / "mount-error");
    if (RunningInCi()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  ExpectSaveReport(r, ReadDump(outer / "end"), 101);
  EXPECT_EQ((std::set<std::string>{"filler", "KR-art.APP"}), left);
  ASSERT_TRUE(recordThere);
  EXPECT_EQ(0, record.st_size);
}

TEST(FileFailures, SaveIntoADeviceThatIsAlwaysFullFailsWith101) {
  TempDir dir;
  ASSERT_EQ(0, symlink("/dev/full", (dir / "KR-art.APP").c_str()));
  RunResult r = RunHeadless(kApplicant, {}, ArtistFormScript() + "at-exit dump end\n", dir.path());
  ExpectSaveReport(r, ReadDump(dir / "end"), 101);
}

TEST(FileFailures, SaveThatStoresPartOfTheRecordFailsWith101AndLeavesThePart) {
  TempDir outer;
  const std::string work = outer / "work";
  ASSERT_EQ(0, mkdir(work.c_str(), 0755));
  // A file size limit of 1000 bytes: the write stores 1000 of the 2000 and then no more.
  auto limitFileSize = [] {
    rlimit limit{1000, 1000};
    std::signal(SIGXFSZ, SIG_IGN);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : 98;
  };
  RunResult r = Finish(StartHeadless(kApplicant, {}, ArtistFormScript(), work, {outer.path(), {}, limitFileSize}));
  EXPECT_EQ(101, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Runtime error 101 at SaveApplication.")) << r.err;
  std::vector<uint8_t> part = ReadBytes(work + "/KR-art.APP");
  ASSERT_EQ(1000u, part.size());
  EXPECT_EQ('K', part[80]);
  EXPECT_EQ('R', part[81]);
}

// The viewer's failures, each with the report under the prompt and the typed path, and
// nothing in the directory touched. Each case reads the dump of its own run.
TEST(FileFailures, ViewerReportsEachFailureUnderThePrompt) {
  TempDir dir;
  std::string record(2000, '\0');
  record.replace(1920, 4, "muso");
  std::ofstream(dir / "short.APP", std::ios::binary) << record.substr(0, 1999);
  std::ofstream(dir / "empty.APP", std::ios::binary) << "";
  ASSERT_EQ(0, mkdir((dir / "adir").c_str(), 0755));
  ASSERT_EQ(0, mkfifo((dir / "pipe.APP").c_str(), 0644));
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {"missing.APP", 2},           {"nodir/x.APP", 3},  {"nodir/deeper/x.APP", 3},
      {"/no-such-dir-here/x.APP", 3}, {"short.APP/x.APP", 3},  // a file where a directory should be
      {"adir", 5},                  {"adir/", 5},        {"pipe.APP", 5},
      {"short.APP", 100},           {"empty.APP", 100},  {"SHORT.app", 100},
      {"NoDir\\x.APP", 3},          {"ADIR", 5},         {"ADIR\\", 5},
      {"/dev/ptmx", 5},             {"\\dev\\zero", 5},  // devices are never read
  };
  const std::set<std::string> before = Entries(dir.path());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string dump = "end" + std::to_string(++n);
    RunResult r = RunHeadless(kApplicant, {"/view"}, "text " + c.path + "\nkey Enter\nat-exit dump " + dump + "\n",
                              dir.path());
    const std::string report = "Runtime error " + std::to_string(c.code) + " at ViewFile.";
    EXPECT_EQ(c.code, r.status);
    EXPECT_NE(std::string::npos, r.err.find(report)) << r.err;
    StateDump end = ReadDump(dir / dump);
    ASSERT_TRUE(end.ok);
    EXPECT_EQ(0x03, end.Number("mode"));
    EXPECT_EQ("ENTER PATH AND FILENAME OF THE APP TO VIEW : " + c.path,
              end.Row(5, 1, static_cast<int>(45 + c.path.size())));
    // Enter took the cursor to row 6; the report starts on the next line.
    EXPECT_EQ(7, RowStartingWith(end, report));
    EXPECT_EQ(1999u, ReadBytes(dir / "short.APP").size());
    EXPECT_TRUE(Entries(dir / "adir").empty());
    for (const char* part : {".vram", ".text", ".dac", ".txt"}) EXPECT_EQ(0, unlink((dir / (dump + part)).c_str()));
  }
  std::set<std::string> after = Entries(dir.path());
  for (const char* run : {".script", ".stdout", ".stderr"}) after.erase(run);
  EXPECT_EQ(before, after);
}

// Every two-byte abbreviation, saved in-process: one with a path separator, a drive
// colon or another character DOS refuses in names (a control code, " * + , ; < = > ? [ ]
// |) is refused with 3 before anything is created, "." (a name that is the directory
// itself) is refused by the host, and every other one creates exactly its own file in the
// working directory and nothing anywhere else.
TEST(FileFailures, NoAbbreviationSavesOutsideTheWorkingDirectory) {
  TempDir outer;
  const std::string work = outer / "work";
  ASSERT_EQ(0, mkdir(work.c_str(), 0755));
  const std::set<std::string> rootBefore = Entries("/");
  char previous[4096];
  ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
  ASSERT_EQ(0, chdir(work.c_str()));
  MachineFixture machine;
  auto refusedIn = [](int c) { return c < 32 || std::strchr("\"*+,;<=>?[]|/\\:", c) != nullptr; };
  int refused = 0, saved = 0;
  // An empty name (first byte zero) goes to standard output; that is tested elsewhere.
  for (int first = 1; first <= 255; ++first) {
    for (int second = 0; second <= 255; ++second) {
      ClearAppRecord();
      Field(2).chars[0] = static_cast<uint8_t>(first);
      Field(2).chars[1] = static_cast<uint8_t>(second);
      WriteKindTag(ArtistKind);
      uint8_t name[kApplicationNameSize];
      BuildApplicationName(name);
      char hostName[64];
      HostFileName(name, hostName, sizeof hostName);
      int status = 0;
      try {
        SaveApplication();
      } catch (const ProgramExit& e) {
        status = e.status;
      }
      std::set<std::string> entries = Entries(work);
      if (refusedIn(first) || (second != 0 && refusedIn(second))) {
        ASSERT_EQ(3, status) << first << "," << second;
        ASSERT_TRUE(entries.empty()) << first << "," << second;
        ++refused;
      } else if (std::strcmp(hostName, ".") == 0) {
        ASSERT_EQ(kDosAccessDenied, status);
        ASSERT_TRUE(entries.empty());
      } else {
        ASSERT_EQ(0, status) << first << "," << second;
        ASSERT_EQ(std::set<std::string>{hostName}, entries) << first << "," << second;
        ASSERT_EQ(0, unlink(hostName));
        ++saved;
      }
    }
  }
  ASSERT_EQ(0, chdir(previous));
  EXPECT_EQ(std::set<std::string>{"work"}, Entries(outer.path()));
  EXPECT_EQ(rootBefore, Entries("/"));
  // 46 refused bytes (codes 1-31 and 15 others) as the first byte, with any second one,
  // or as the second after one of the 209 others.
  EXPECT_EQ(46 * 256 + 209 * 46, refused);
  EXPECT_EQ(255 * 256 - refused - 1, saved);
}

}  // namespace
