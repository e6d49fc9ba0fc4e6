// The DOS file services in door mode: saves that never replace an application and never
// leave half of one, even with nodes saving at once or the disk failing; one log line
// per save, safe whatever the drop file's names hold; a viewer that opens nothing outside
// the inbox.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos_files.h"
#include "dos_inbox.h"
#include "machine.h"
#include "mount_namespace.h"
#include "program_runner.h"

namespace {

const uint8_t* Name(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.c_str()); }

std::string Contents(const std::string& path) {
  std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

DoorIdentity Who(int node, const std::string& alias, const std::string& realName) {
  DoorIdentity who{};
  who.node = node;
  who.aliasLength = std::min(alias.size(), kDoorNameSize);
  std::memcpy(who.alias, alias.data(), who.aliasLength);
  who.realNameLength = std::min(realName.size(), kDoorNameSize);
  std::memcpy(who.realName, realName.data(), who.realNameLength);
  return who;
}

DoorIdentity WithAddress(DoorIdentity who, const std::string& address) {
  who.addressLength = std::min(address.size(), kDoorAddressSize);
  std::memcpy(who.address, address.data(), who.addressLength);
  return who;
}

const DoorIdentity kKermit = Who(3, "Kermit", "Karl R\x82" "e");

// A record of 2000 bytes, every one `mark`.
std::string Record(char mark) { return std::string(2000, mark); }

// The three calls of a save; the first failure's DOS error, or 0.
int Save(const std::string& name, char mark) {
  DosFile f;
  const std::string record = Record(mark);
  if (int r = DosCreate(&f, Name(name), 2000)) return r;
  if (int r = DosWriteRecord(&f, record.data())) return r;
  return DosClose(&f);
}

std::string UtcNow() {
  char text[32];
  const time_t now = time(nullptr);
  struct tm utc;
  gmtime_r(&now, &utc);
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Runs `body` in a child process and returns its exit status (128 + signal when killed).
// The child's standard error goes to `errPath` when one is given.
int InChild(const std::function<int()>& body, const std::string& errPath = "") {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!errPath.empty() && !std::freopen(errPath.c_str(), "w", stderr)) _exit(125);
    int status = body();
    std::fflush(nullptr);
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Installs a seccomp filter on this process: on x86-64, `rules` with the system call's
// number loaded, each ending in a return or falling through to allowing the call.
bool Filter(std::vector<sock_filter> rules) {
#if defined(__x86_64__)
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  filter.insert(filter.end(), rules.begin(), rules.end());
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  (void)rules;
  return false;
#endif
}

// Makes this process see the system calls the fallbacks are for as a kernel or sandbox
// without them would: openat2 missing (ENOSYS), linking by descriptor refused (ENOENT).
bool WithoutOpenat2AndLinkByDescriptor() {
  return Filter({
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
  });
}

// Makes this process's O_TMPFILE fail with `error`, as a file system without unnamed
// files refuses it (EOPNOTSUPP: NFS, some FUSE ones; EISDIR: a kernel before 3.11).
bool WithoutUnnamedFiles(int error) {
  const bool filtered = Filter({
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
  });
  // The filter holds: an unnamed file is refused as such a file system refuses it.
  const int probe = filtered ? openat(AT_FDCWD, "/tmp", O_TMPFILE | O_RDWR, 0600) : -1;
  return filtered && probe < 0 && errno == error;
}

// Makes reading a directory's entries fail (EIO), as a failing disk or server may: a save
// then sees no name taken, and only the link, which never replaces, keeps those there.
bool WithoutDirectoryListing() {
  return Filter({
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getdents64, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
  });
}

// How a save is made: in an unnamed file, or where the file system refuses those, in a
// temporary file given its name with link(2).
struct SaveMode {
  const char* what;
  int refusal;  // how O_TMPFILE is refused; 0: it is not
};
const SaveMode kUnnamed = {"unnamed files", 0};
const SaveMode kLinked = {"no unnamed files (EOPNOTSUPP)", EOPNOTSUPP};
const SaveMode kSaveModes[] = {kUnnamed, kLinked, {"no unnamed files (EISDIR)", EISDIR}};
constexpr int kNoFilter = 88;

// In a child: the mode's filter, then the inbox entered as a node of its own.
bool EnterAs(const SaveMode& mode, const std::string& dir, const DoorIdentity& who, const InboxCaps& caps = {}) {
  if (mode.refusal != 0 && !WithoutUnnamedFiles(mode.refusal)) _exit(kNoFilter);
  return DosEnterInbox(dir.c_str(), who, caps) == 0;
}

// The entries of an inbox that are none of the door's own hidden files (.morva-*).
std::set<std::string> Applications(const std::string& dir) {
  std::set<std::string> names;
  for (const std::string& e : Entries(dir))
    if (e.compare(0, 7, ".morva-") != 0) names.insert(e);
  return names;
}

// Temporaries of saves left in an inbox.
std::set<std::string> Temporaries(const std::string& dir) {
  std::set<std::string> names;
  for (const std::string& e : Entries(dir))
    if (e.compare(0, 12, ".morva-save-") == 0) names.insert(e);
  return names;
}

// `nodes` child processes, each a node of its own (`enter` run for it first, false ending
// it with 90), that start their `save` at the same moment (when a gate closes); how many
// ended with each status (-1: killed).
std::map<int, int> NodesAtOnce(int nodes, const std::function<bool(int)>& enter, const std::function<int(int)>& save) {
  int gate[2];
  if (pipe(gate) != 0) return {{-2, nodes}};
  std::vector<pid_t> children;
  for (int node = 0; node < nodes; ++node) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      if (!enter(node)) _exit(90);
      char go;
      if (read(gate[0], &go, 1) != 0) _exit(91);  // all start when the gate closes
      _exit(save(node));
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  std::map<int, int> results;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    ++results[WIFEXITED(status) ? WEXITSTATUS(status) : -1];
  }
  return results;
}

// Each test has an inbox, a directory beside it and a current directory elsewhere, and
// runs in door mode with the inbox entered.
class DoorInbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, getcwd(previous_, sizeof previous_));
    for (const std::string& d : {inbox, outside, cwd}) ASSERT_EQ(0, mkdir(d.c_str(), 0755)) << d;
    ASSERT_EQ(0, chdir(cwd.c_str()));
    ASSERT_EQ(0, DosEnterInbox(inbox.c_str(), kKermit));
  }
  void TearDown() override {
    DosFilesReset();
    ASSERT_EQ(0, chdir(previous_));
  }
  void ClearInbox() {
    ASSERT_EQ(0, std::system(("find '" + inbox + "' -mindepth 1 -delete").c_str()));
  }
  std::string Log() const { return Contents(inbox + "/" + kInboxLogName); }

  TempDir outer;
  const std::string inbox = outer / "inbox";
  const std::string outside = outer / "outside";
  const std::string cwd = outer / "cwd";

 private:
  char previous_[4096];
};

// What stands in the inbox before a save.
enum class Kind { File, Directory, LinkOut, Dangling };
struct Present {
  std::string name;
  Kind kind = Kind::File;
};

TEST_F(DoorInbox, SaveTakesTheFirstFreeNameAndReplacesNothing) {
  struct Case {
    std::vector<Present> present;
    std::string name;   // as the program gives it (code page 437)
    std::string saved;  // the host name the record gets
  } cases[] = {
      {{}, "AB-art.APP", "AB-art.APP"},
      {{{"AB-art.APP"}}, "AB-art.APP", "AB-art-2.APP"},
      {{{"ab-ART.app"}}, "AB-art.APP", "AB-art-2.APP"},
      {{{"AB-art.APP"}, {"AB-art-2.APP"}}, "AB-art.APP", "AB-art-3.APP"},
      {{{"AB-art.APP"}, {"ab-ART-2.app"}}, "AB-art.APP", "AB-art-3.APP"},
      {{{"AB-art.APP"}, {"AB-art-3.APP"}}, "AB-art.APP", "AB-art-2.APP"},
      {{{"AB-art.APP"}, {"AB-art-02.APP"}, {"AB-art-2"}, {"AB-art-2.APPX"}}, "AB-art.APP", "AB-art-2.APP"},
      {{{"AB-art-2.APP"}}, "AB-art.APP", "AB-art.APP"},
      {{{"AB-cod.APP"}, {"AB-art.APP.bak"}}, "AB-art.APP", "AB-art.APP"},
      // A name of one character has no extension; a leading dot starts none.
      {{{"A"}}, "A", "A-2"},
      {{{"a"}, {"A-2"}}, "A", "A-3"},
      {{{".-art.APP"}}, ".-art.APP", ".-art-2.APP"},
      {{{".x"}}, ".x", ".x-2"},
      {{{"..-art.APP"}}, "..-art.APP", "..-art-2.APP"},
      // Whatever takes the name: a directory, a link out (never written through), a
      // link that leads nowhere.
      {{{"ab-art.app", Kind::Directory}}, "AB-art.APP", "AB-art-2.APP"},
      {{{"AB-art.APP", Kind::LinkOut}}, "AB-art.APP", "AB-art-2.APP"},
      {{{"AB-art.APP", Kind::Dangling}}, "AB-art.APP", "AB-art-2.APP"},
      // Only ASCII letters fold: É is not é.
      {{{"\xC3\xA9-x"}}, "\x90-x", "\xC3\x89-x"},
      {{{"\xC3\x89-x"}}, "\x90-x", "\xC3\x89-x-2"},
  };
  std::ofstream(outside + "/target", std::ios::binary) << "outside";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " -> " + c.saved);
    ClearInbox();
    std::set<std::string> expected;
    for (const Present& p : c.present) {
      const std::string path = inbox + "/" + p.name;
      switch (p.kind) {
        case Kind::File: std::ofstream(path, std::ios::binary) << std::string(3000, 'o'); break;
        case Kind::Directory: ASSERT_EQ(0, mkdir(path.c_str(), 0755)); break;
        case Kind::LinkOut: ASSERT_EQ(0, symlink((outside + "/target").c_str(), path.c_str())); break;
        case Kind::Dangling: ASSERT_EQ(0, symlink("nowhere", path.c_str())); break;
      }
      expected.insert(p.name);
    }
    ASSERT_EQ(0, Save(c.name, 'n'));
    expected.insert(c.saved);
    expected.insert(kInboxLogName);
    EXPECT_EQ(expected, Entries(inbox));
    EXPECT_EQ(Record('n'), Contents(inbox + "/" + c.saved));
    for (const Present& p : c.present) {
      if (p.kind == Kind::File) {
        EXPECT_EQ(std::string(3000, 'o'), Contents(inbox + "/" + p.name)) << p.name;
      }
    }
    EXPECT_EQ("outside", Contents(outside + "/target"));
    const std::vector<std::string> log = Lines(Log());
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("\t" + c.saved + "\t", log[0].substr(log[0].size() - c.saved.size() - 2));
  }
  EXPECT_TRUE(Entries(cwd).empty());  // the current directory plays no part
  EXPECT_EQ(std::set<std::string>{"target"}, Entries(outside));
}

TEST_F(DoorInbox, EachSaveAddsOneLogLineNamingTheCallerAndTheFile) {
  const std::string before = UtcNow();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, Save("KR-art.APP", static_cast<char>('a' + i)));
  ASSERT_EQ(0, Save("KR-mus.APP", 'm'));
  const std::string after = UtcNow();
  EXPECT_EQ(Record('a'), Contents(inbox + "/KR-art.APP"));
  EXPECT_EQ(Record('b'), Contents(inbox + "/KR-art-2.APP"));
  EXPECT_EQ(Record('c'), Contents(inbox + "/KR-art-3.APP"));
  const std::vector<std::string> log = Lines(Log());
  const char* files[] = {"KR-art.APP", "KR-art-2.APP", "KR-art-3.APP", "KR-mus.APP"};
  ASSERT_EQ(4u, log.size()) << Log();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(log[i]);
    const size_t tab = log[i].find('\t');
    ASSERT_EQ(20u, tab);
    const std::string time = log[i].substr(0, tab);
    EXPECT_LE(before, time);
    EXPECT_GE(after, time);
    EXPECT_EQ(std::string("\t3\tKermit\tKarl R\xC3\xA9" "e\t") + files[i] + "\t", log[i].substr(tab));
  }
}

TEST_F(DoorInbox, RefusedNamesCreateNothing) {
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      {".", kDosAccessDenied},       {"..", kDosAccessDenied},    {"a/b", kDosPathNotFound},
      {"a\\b", kDosPathNotFound},    {"C:x", kDosPathNotFound},   {"../x", kDosPathNotFound},
      {"AB-art.AP\x01", kDosPathNotFound},                         {"", kDosPathNotFound},
      {"A?-art.APP", kDosPathNotFound}, {std::string(256, 'n'), kDosPathNotFound},
  };
  for (const Case& c : cases) {
    DosFile f;
    EXPECT_EQ(c.code, DosCreate(&f, Name(c.name), 2000)) << c.name;
    EXPECT_EQ(-1, f.handle);
  }
  EXPECT_TRUE(Entries(inbox).empty());
  EXPECT_EQ((std::set<std::string>{"cwd", "inbox", "outside"}), Entries(outer.path()));
  EXPECT_TRUE(Entries(cwd).empty());
}

// The log line on its own: the time, the node, and names whose every byte shows as the
// screen shows it, so that no name can break the line or reach a terminal.
TEST(InboxLogLine, IsOneSafeLinePerSave) {
  struct Case {
    long long time;
    DoorIdentity who;
    std::string file;
    std::string line;
  } cases[] = {
      {0, kKermit, "KR-art.APP", "1970-01-01T00:00:00Z\t3\tKermit\tKarl R\xC3\xA9" "e\tKR-art.APP\t\n"},
      {1750000000, Who(0, "", ""), "A", "2025-06-15T15:06:40Z\t0\t\t\tA\t\n"},
      // The caller's address last; bytes that are no part of an address cannot break
      // the line.
      {0, WithAddress(Who(2, "[KEL]Kermit", ""), "2001:db8::7"), "A", "1970-01-01T00:00:00Z\t2\t[KEL]Kermit\t\tA\t2001:db8::7\n"},
      {0, WithAddress(Who(2, "a", ""), std::string("1.2\t3\n4\x1b[2J\0\xff", 13)), "A",
       "1970-01-01T00:00:00Z\t2\ta\t\tA\t1.2?3?4??2J??\n"},
      {1750000000, Who(12, std::string("a\tb\nc\rd\x1b[2J\0e\x7f", 14), "x\xff" "y"), "AB-\x7f.APP",
       "2025-06-15T15:06:40Z\t12\ta\xE2\x97\x8B" "b\xE2\x97\x99" "c\xE2\x99\xAA" "d\xE2\x86\x90[2J e\xE2\x8C\x82\tx\xC2\xA0y"
       "\tAB-\xE2\x8C\x82.APP\t\n"},
      // The names are cut to what an identity holds.
      {0, Who(1, std::string(200, 'a'), std::string(200, 'r')), "f",
       "1970-01-01T00:00:00Z\t1\t" + std::string(kDoorNameSize, 'a') + "\t" + std::string(kDoorNameSize, 'r') + "\tf\t\n"},
  };
  for (const Case& c : cases) {
    char line[2048];
    const size_t n = FormatInboxLogLine(c.time, c.who, Name(c.file), line, sizeof line);
    EXPECT_EQ(c.line, std::string(line, n));
    EXPECT_EQ(n, std::strlen(line));
  }
  // Every byte as the alias: five tabs, one line end, no other control byte.
  for (int b = 0; b < 256; ++b) {
    char line[2048];
    const size_t n =
        FormatInboxLogLine(0, Who(1, std::string(3, static_cast<char>(b)), std::string(1, static_cast<char>(b))),
                           Name("f"), line, sizeof line);
    const std::string s(line, n);
    EXPECT_EQ(5, std::count(s.begin(), s.end(), '\t')) << b;
    EXPECT_EQ('\n', s.back()) << b;
    EXPECT_EQ(1, std::count(s.begin(), s.end(), '\n')) << b;
    EXPECT_TRUE(std::none_of(s.begin(), s.end(), [](char c) { return (c >= 0 && c < 32 && c != '\t' && c != '\n') || c == 127; }))
        << b;
  }
  // A buffer too small for the line cuts it after the last whole piece that fits, and
  // still ends it.
  char small[32];
  const size_t n = FormatInboxLogLine(0, kKermit, Name("KR-art.APP"), small, sizeof small);
  EXPECT_EQ("1970-01-01T00:00:00Z\t3\tKermit\t\n", std::string(small, n));
  EXPECT_EQ('\0', small[n]);
}

// A node whose BBS writes UTF-8 names: their characters stay, controls of either kind
// and what is no UTF-8 cannot reach the log.
TEST(InboxLogLine, Utf8NamesKeepTheirCharactersAndNothingElse) {
  const std::string kFffd = "\xEF\xBF\xBD";
  struct Case {
    std::string name;
    std::string logged;
  } cases[] = {
      {"Karl R\xC3\xA9" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "Karl R\xC3\xA9" "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // C0 controls and DEL as the screen's pictures, as for code page 437 names.
      {std::string("a\tb\nc\x1b" "d\x7f", 8), "a\xE2\x97\x8B" "b\xE2\x97\x99" "c\xE2\x86\x90" "d\xE2\x8C\x82"},
      // C1 controls (CSI among them), written as UTF-8.
      {"x\xC2\x9B" "2J\xC2\x85y", "x" + kFffd + "2J" + kFffd + "y"},
      // A lone continuation byte, a cut sequence, an overlong '/', an encoded surrogate,
      // a byte that never starts UTF-8.
      {"a\x80" "b", "a" + kFffd + "b"},
      {"a\xE2\x82", "a" + kFffd},
      {"a\xC0\xAF" "b", "a" + kFffd + "b"},
      {"a\xED\xA0\x80" "b", "a" + kFffd + "b"},
      {"a\xFF" "b", "a" + kFffd + "b"},
  };
  for (const Case& c : cases) {
    DoorIdentity who = Who(7, c.name, "R");
    who.namesUtf8 = true;
    char line[2048];
    const size_t n = FormatInboxLogLine(0, who, Name("f.APP"), line, sizeof line);
    EXPECT_EQ("1970-01-01T00:00:00Z\t7\t" + c.logged + "\tR\tf.APP\t\n", std::string(line, n)) << c.name;
  }
}

// Many nodes saving one name at the same moment: every record is kept, whole, under a
// name of its own, and the log has a line for each.
TEST_F(DoorInbox, NodesSavingOneNameAtOnceKeepEveryRecord) {
  constexpr int kNodes = 12;
  for (const SaveMode& mode : kSaveModes)
  for (bool mixedCase : {false, true}) {
    SCOPED_TRACE(std::string(mode.what) + (mixedCase ? ", names in two cases" : ", one name"));
    ClearInbox();
    // Each node its own descriptor of the inbox, and so its own lock.
    const std::map<int, int> results = NodesAtOnce(
        kNodes, [&](int node) { return EnterAs(mode, inbox, Who(node, "node" + std::to_string(node), "")); },
        [&](int node) { return Save(mixedCase && node % 2 ? "ab-ART.app" : "AB-art.APP", static_cast<char>('A' + node)); });
    ASSERT_EQ(0u, results.count(kNoFilter)) << "no seccomp filter on this machine";
    EXPECT_EQ((std::map<int, int>{{0, kNodes}}), results);
    // Nothing temporary left; the lock where saves take temporary names.
    std::set<std::string> files = Entries(inbox);
    EXPECT_EQ(mode.refusal != 0 ? 1u : 0u, files.erase(".morva-lock"));
    ASSERT_EQ(1u, files.erase(kInboxLogName));
    ASSERT_EQ(static_cast<size_t>(kNodes), files.size());
    std::set<std::string> folded, marks;
    for (const std::string& f : files) {
      std::string upper = f;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      folded.insert(upper);
      const std::string record = Contents(inbox + "/" + f);
      ASSERT_EQ(2000u, record.size()) << f;
      EXPECT_EQ(std::string(2000, record[0]), record) << f;
      marks.insert(record.substr(0, 1));
    }
    EXPECT_EQ(files.size(), folded.size());  // no two differ only in case
    EXPECT_EQ(static_cast<size_t>(kNodes), marks.size());
    if (!mixedCase) {
      std::set<std::string> expected = {"AB-art.APP"};
      for (int n = 2; n <= kNodes; ++n) expected.insert("AB-art-" + std::to_string(n) + ".APP");
      EXPECT_EQ(expected, files);
    }
    std::set<std::string> logged;
    for (const std::string& line : Lines(Log())) {
      const size_t end = line.rfind('\t');  // the file, then the (empty) address
      logged.insert(line.substr(line.rfind('\t', end - 1) + 1, end - line.rfind('\t', end - 1) - 1));
    }
    EXPECT_EQ(files, logged);
  }
}

// A failure at any step of a save leaves no application and nothing temporary; the
// error is DOS's. Each runs in a child, as a node would.
TEST_F(DoorInbox, AFailedSaveLeavesNothing) {
  struct Case {
    const char* what;
    std::function<int()> save;  // in the child; its result is the child's status
    int status;
    bool leftToNextNode;  // the process ends without a close or reset: the next node clears up
  } cases[] = {
      {"the disk takes half the record",
       [&] {
         rlimit limit{1000, 1000};
         std::signal(SIGXFSZ, SIG_IGN);
         if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 98;
         return Save("KR-art.APP", 'x');
       },
       kDosShortWrite, true},
      {"the process is killed before the close",
       [&] {
         DosFile f;
         const std::string record = Record('x');
         if (DosCreate(&f, Name("KR-art.APP"), 2000) != 0 || DosWriteRecord(&f, record.data()) != 0) return 97;
         raise(SIGKILL);
         return 96;
       },
       128 + SIGKILL, true},
      {"the program ends after a failed write without closing",
       [&] {
         DosFile f;
         if (DosCreate(&f, Name("KR-art.APP"), 2000) != 0) return 97;
         DosFilesReset();  // as the next run in the process would
         return fcntl(f.handle, F_GETFD) == -1 && errno == EBADF ? 0 : 94;
       },
       0, false},
      {"the inbox is removed before the close",
       [&] {
         DosFile f;
         const std::string record = Record('x');
         if (DosCreate(&f, Name("KR-art.APP"), 2000) != 0 || DosWriteRecord(&f, record.data()) != 0) return 97;
         // All of it, a temporary and the lock where the saves take those too.
         if (std::system(("rm -r '" + inbox + "'").c_str()) != 0 || FileExists(inbox)) return 95;
         return DosClose(&f);
       },
       kDosPathNotFound, false},
  };
  for (const SaveMode& mode : kSaveModes)
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(mode.what) + ": " + c.what);
    if (!FileExists(inbox)) {
      ASSERT_EQ(0, mkdir(inbox.c_str(), 0755));
    }
    ClearInbox();
    std::ofstream(inbox + "/other.APP", std::ios::binary) << "kept";
    const std::string errPath = outer / "stderr";
    // Each child a node of its own, with its own descriptor of the inbox.
    const int status = InChild([&] { return EnterAs(mode, inbox, kKermit) ? c.save() : 93; }, errPath);
    ASSERT_NE(kNoFilter, status) << "no seccomp filter on this machine";
    EXPECT_EQ(c.status, status);
    if (FileExists(inbox)) {
      if (mode.refusal != 0) {
        // Only a node that ends without closing leaves its temporary; the next node to
        // enter removes it.
        EXPECT_EQ(c.leftToNextNode ? 1u : 0u, Temporaries(inbox).size());
        EXPECT_EQ(0, InChild([&] { return EnterAs(mode, inbox, kKermit) ? 0 : 93; }));
      }
      EXPECT_EQ(std::set<std::string>{"other.APP"}, Applications(inbox));
      EXPECT_EQ((mode.refusal != 0 ? std::set<std::string>{"other.APP", ".morva-lock"} : std::set<std::string>{"other.APP"}),
                Entries(inbox));
      EXPECT_EQ("kept", Contents(inbox + "/other.APP"));
    }
    EXPECT_EQ("", Contents(errPath));
    EXPECT_TRUE(Entries(cwd).empty());
  }
}

// The names taken are looked at first, but it is the link that keeps them: with the
// listing failing, a save of a taken name still replaces nothing and takes the next.
TEST_F(DoorInbox, TheLinkNeverReplacesANameTheListingMissed) {
  for (const SaveMode& mode : kSaveModes) {
    SCOPED_TRACE(mode.what);
    ClearInbox();
    std::ofstream(inbox + "/AB-art.APP", std::ios::binary) << "first";
    std::ofstream(inbox + "/AB-art-2.APP", std::ios::binary) << "second";
    const int status = InChild([&] {
      if (!EnterAs(mode, inbox, kKermit)) return 93;
      if (!WithoutDirectoryListing()) return kNoFilter;
      return Save("AB-art.APP", 'n');
    });
    ASSERT_NE(kNoFilter, status) << "no seccomp filter on this machine";
    EXPECT_EQ(0, status);
    EXPECT_EQ("first", Contents(inbox + "/AB-art.APP"));
    EXPECT_EQ("second", Contents(inbox + "/AB-art-2.APP"));
    EXPECT_EQ(Record('n'), Contents(inbox + "/AB-art-3.APP"));
    EXPECT_TRUE(Temporaries(inbox).empty());
    const std::vector<std::string> log = Lines(Log());
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos, log[0].find("\tAB-art-3.APP\t")) << log[0];
  }
}

TEST_F(DoorInbox, EveryNumberTakenIsAFullDirectory) {
  std::ofstream(inbox + "/AB-art.APP") << "";
  for (int n = 2; n <= 9999; ++n) std::ofstream(inbox + "/AB-art-" + std::to_string(n) + ".APP") << "";
  EXPECT_EQ(kDosAccessDenied, Save("AB-art.APP", 'x'));
  EXPECT_EQ(9999u, Entries(inbox).size());  // no log line either
  EXPECT_EQ(0, Save("AB-cod.APP", 'x'));
}

// Each cap on its own: the saves it lets through, then one it refuses with its DOS error,
// nothing of that one in the inbox (not even a temporary), a line of the refusal in the
// log, and the cap told to the door. Each save is a node of its own, with its address.
TEST_F(DoorInbox, CapsRefuseASaveWithItsErrorLeavingNothingAndLogTheRefusal) {
  struct statvfs disk;
  ASSERT_EQ(0, statvfs(inbox.c_str(), &disk));
  const long long freeBytes = static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize);
  const std::string a = "203.0.113.9", b = "198.51.100.7";
  struct Step {
    std::string address;
    int result;  // 0 saved; else the refusal's error
    bool logged = true;  // a refusal's line: only the first of an address and cap each day
  };
  struct Case {
    const char* what;
    InboxCaps caps;
    std::function<void()> prepare;
    std::vector<Step> steps;
    InboxRefusal refusal;
    const char* field;
  } cases[] = {
      {"saves per address: each address its own count, none without an address", {2, 0, 0}, [] {},
       {{a, 0}, {a, 0}, {b, 0}, {a, 5}, {a, 5, false}, {"", 0}, {"", 0}, {"", 0}, {b, 0}, {b, 5}, {a, 5, false}}, 
       InboxRefusal::SavesPerAddress, "refused:saves-per-address"},
      {"an IPv6 address counts by its /64", {2, 0, 0}, [] {},
       {{"2001:db8:1:2::10", 0}, {"2001:db8:1:2:ffff::1", 0}, {"2001:db8:1:2::99", 5}, {"2001:db8:1:3::10", 0}},
       InboxRefusal::SavesPerAddress, "refused:saves-per-address"},
      {"the saves of an earlier day count nothing",
       {1, 0, 0},
       [&] { std::ofstream(inbox + "/.morva-saves") << "2000-01-01 " << a << "\n2000-01-01 " << a << "\n"; },
       {{a, 0}, {a, 5}}, InboxRefusal::SavesPerAddress, "refused:saves-per-address"},
      {"applications held: files but the log and hidden ones",
       {0, 4, 0},
       [&] {
         std::ofstream(inbox + "/x1.APP") << "1";
         std::ofstream(inbox + "/x2.APP") << "2";
         std::ofstream(inbox + "/.hidden") << "h";
         std::ofstream(inbox + "/" + kInboxLogName) << "";
         ASSERT_EQ(0, mkdir((inbox + "/sub").c_str(), 0755));
       },
       {{a, 0}, {a, 0}, {b, 5}, {b, 5, false}, {"", 5}, {"", 5}, {a, 5}}, InboxRefusal::MaxApplications,
       "refused:max-applications"},
      {"free space below the floor", {0, 0, freeBytes + (1ll << 30)}, [] {}, {{a, 101}, {a, 101, false}, {b, 101}},
       InboxRefusal::MinFree, "refused:min-free-mb"},
      {"free space above the floor", {0, 0, 1 << 20}, [] {}, {{a, 0}, {b, 0}}, InboxRefusal::MinFree, ""},
  };
  // The inbox's entries but the log and the door's own, each with its contents' size
  // and first byte (the records are 2000 of one mark).
  auto Held = [&] {
    std::map<std::string, std::string> held;
    for (const std::string& f : Applications(inbox)) {
      if (f == kInboxLogName) continue;
      const std::string bytes = FileExists(inbox + "/" + f + "/.") ? "(a directory)" : Contents(inbox + "/" + f);
      held[f] = std::to_string(bytes.size()) + " " + bytes.substr(0, 1);
    }
    return held;
  };
  for (const SaveMode& mode : {kUnnamed, kLinked})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(mode.what) + ": " + c.what);
    ClearInbox();
    c.prepare();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE("save " + std::to_string(i + 1) + " from '" + step.address + "'");
      const std::map<std::string, std::string> before = Held();
      const size_t linesBefore = Lines(Log()).size();
      const int status = InChild([&] {
        if (!EnterAs(mode, inbox, WithAddress(kKermit, step.address), c.caps)) return 93;
        const int r = Save("KR-art.APP", static_cast<char>('a' + i));
        return InboxRefused() == (r == 0 ? InboxRefusal::None : c.refusal) ? r : 92;
      });
      ASSERT_NE(kNoFilter, status) << "no seccomp filter on this machine";
      EXPECT_EQ(step.result, status);
      EXPECT_TRUE(Temporaries(inbox).empty());
      const std::vector<std::string> log = Lines(Log());
      const std::map<std::string, std::string> after = Held();
      if (!step.logged) {
        EXPECT_EQ(before, after);
        EXPECT_EQ(linesBefore, log.size());  // a refusal again: not logged again
        continue;
      }
      ASSERT_EQ(linesBefore + 1, log.size());
      std::vector<std::string> fields;
      std::istringstream in(log.back());
      for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
      if (log.back().back() == '\t') fields.push_back("");
      if (step.result == 0) {
        EXPECT_EQ(before.size() + 1, after.size());
        ASSERT_EQ(6u, fields.size()) << log.back();
        EXPECT_EQ(Record(static_cast<char>('a' + i)), Contents(inbox + "/" + fields[4]));
      } else {
        EXPECT_EQ(before, after);  // nothing named, nothing changed
        ASSERT_EQ(7u, fields.size()) << log.back();
        EXPECT_EQ("KR-art.APP", fields[4]);  // the name the program asked for
        EXPECT_EQ(c.field, fields[6]);
      }
      EXPECT_EQ(step.address, fields[5]);
    }
    // Only today's saves and first refusals from an address stay counted.
    size_t counted = 0;
    for (const Step& step : c.steps)
      counted += !step.address.empty() && ((step.result == 0 && c.caps.savesPerAddress > 0) || (step.result != 0 && step.logged));
    EXPECT_EQ(counted, Lines(Contents(inbox + "/.morva-saves")).size());
    EXPECT_EQ(mode.refusal != 0, FileExists(inbox + "/.morva-lock"));
  }
}

// Nodes saving at once never pass a cap together: the count and the save are one step
// under the inbox's lock.
TEST_F(DoorInbox, NodesSavingAtOnceNeverPassACapTogether) {
  constexpr int kNodes = 10, kCap = 3;
  struct Case {
    const char* what;
    InboxCaps caps;
    bool oneAddress;
  } cases[] = {
      {"saves per address", {kCap, 0, 0}, true},
      {"applications held", {0, kCap, 0}, false},
  };
  for (const SaveMode& mode : {kUnnamed, kLinked})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(mode.what) + ": " + c.what);
    ClearInbox();
    const std::map<int, int> results = NodesAtOnce(
        kNodes,
        [&](int node) {
          const std::string address = c.oneAddress ? "192.0.2.1" : "192.0.2." + std::to_string(node + 1);
          return EnterAs(mode, inbox, WithAddress(Who(node, "n", ""), address), c.caps);
        },
        [&](int node) { return Save("AB-art.APP", static_cast<char>('A' + node)); });
    ASSERT_EQ(0u, results.count(kNoFilter)) << "no seccomp filter on this machine";
    EXPECT_EQ((std::map<int, int>{{0, kCap}, {kDosAccessDenied, kNodes - kCap}}), results);
    std::set<std::string> files = Applications(inbox);
    ASSERT_EQ(1u, files.erase(kInboxLogName));
    EXPECT_EQ(static_cast<size_t>(kCap), files.size());
    EXPECT_TRUE(Temporaries(inbox).empty());
    // A line for each save, and for the first refusal of each address.
    EXPECT_EQ(static_cast<size_t>(kCap + (c.oneAddress ? 1 : kNodes - kCap)), Lines(Log()).size());
  }
}

// A log that cannot be written does not undo the save: the record stays, and standard
// error (the system's, never the caller's) gets the line.
TEST_F(DoorInbox, ASaveStandsWhenItsLogLineCannotBeWritten) {
  std::ofstream(outside + "/target", std::ios::binary) << "outside";
  struct Case {
    const char* what;
    std::function<void()> prepare;  // in the parent
    std::function<bool()> limit;    // in the child
    std::string why;
    std::string logAfter;  // what the log (or what it leads to) holds after the save
  } cases[] = {
      {"the log is at the size limit",
       [&] { std::ofstream(inbox + "/" + kInboxLogName, std::ios::binary) << std::string(3000, 'l'); },
       [] {
         rlimit limit{2500, 2500};
         std::signal(SIGXFSZ, SIG_IGN);
         return setrlimit(RLIMIT_FSIZE, &limit) == 0;
       },
       std::strerror(EFBIG), std::string(3000, 'l')},
      {"the log is a link",
       [&] { ASSERT_EQ(0, symlink((outside + "/target").c_str(), (inbox + "/" + kInboxLogName).c_str())); },
       [] { return true; }, std::strerror(ELOOP), "outside"},
      {"the log is a directory",
       [&] { ASSERT_EQ(0, mkdir((inbox + "/" + kInboxLogName).c_str(), 0755)); }, [] { return true; },
       std::strerror(EISDIR), "(an empty directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearInbox();
    c.prepare();
    const std::string errPath = outer / "stderr";
    EXPECT_EQ(0, InChild([&] { return c.limit() ? Save("KR-art.APP", 's') : 98; }, errPath));
    EXPECT_EQ(Record('s'), Contents(inbox + "/KR-art.APP"));
    EXPECT_EQ((std::set<std::string>{"KR-art.APP", kInboxLogName}), Entries(inbox));
    const std::string err = Contents(errPath);
    EXPECT_EQ(0u, err.find(std::string("inbox: applications.log: ") + c.why + "; the line not written: ")) << err;
    EXPECT_NE(std::string::npos, err.find("\t3\tKermit\tKarl R\xC3\xA9" "e\tKR-art.APP\t\n")) << err;
    const std::string log = inbox + "/" + kInboxLogName;
    if (c.logAfter == "(an empty directory)") {
      EXPECT_TRUE(Entries(log).empty());
    } else {
      EXPECT_EQ(c.logAfter, Contents(log));
    }
    EXPECT_EQ("outside", Contents(outside + "/target"));
  }
}

// A full disk under the inbox, a tmpfs of 16 KiB in a mount namespace of the child's own.
TEST_F(DoorInbox, AFullDiskLeavesNothingAndAnAlmostFullOneKeepsTheRecord) {
  constexpr int kMountRefused = 99;
  struct Case {
    const char* what;
    long freePages;  // left free after the filler
    int status;
    std::string left;  // the inbox's entries after the save, space-separated
  } cases[] = {
      {"no room at all", 0, kDosShortWrite, "filler"},
      {"room for the record, not for its log line", 1, 0, "KR-art.APP applications.log filler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearInbox();
    const std::string result = outer / "result";
    const int status = InChild(
        [&]() -> int {
          if (!OwnMountNamespace() || mount("tmpfs", inbox.c_str(), "tmpfs", 0, "size=16k") != 0) {
            std::ofstream(outer / "mount-error") << std::strerror(errno);
            return kMountRefused;
          }
          const std::string filler = inbox + "/filler";
          int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
          static char block[4096];
          while (fd >= 0 && write(fd, block, sizeof block) > 0) {
          }
          if (fd < 0 || errno != ENOSPC) return 98;
          struct stat st;
          if (fstat(fd, &st) != 0 || ftruncate(fd, st.st_size - c.freePages * 4096) != 0) return 97;
          close(fd);
          if (DosEnterInbox(inbox.c_str(), kKermit) != 0) return 96;
          const int saved = Save("KR-art.APP", 'f');
          std::ofstream out(result);
          for (const std::string& e : Entries(inbox)) out << e << " ";
          out << "| " << (saved == 0 ? Contents(inbox + "/KR-art.APP") == Record('f') : true);
          return saved;
        },
        outer / "stderr");
    if (status == kMountRefused) {
      const std::string why = "cannot mount a tmpfs here, not even in a user namespace: " + Contents(outer / "mount-error");
      if (RunningInCi()) FAIL() << why;
      GTEST_SKIP() << why;
    }
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.left + " | 1", Contents(result));
    const std::string err = Contents(outer / "stderr");
    if (c.status == 0) {
      EXPECT_EQ(0u, err.find(std::string("inbox: applications.log: ") + std::strerror(ENOSPC))) << err;
    } else {
      EXPECT_EQ("", err);
    }
  }
}

TEST_F(DoorInbox, OpenSavesAreBoundedAndTheResetDropsThem) {
  DosFile f[5];
  for (int i = 0; i < 4; ++i) ASSERT_EQ(0, DosCreate(&f[i], Name("AB-art.APP"), 2000));
  EXPECT_EQ(kDosTooManyOpenFiles, DosCreate(&f[4], Name("AB-art.APP"), 2000));
  const std::string record = Record('r');
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(0, DosWriteRecord(&f[i], record.data()));
    ASSERT_EQ(0, DosClose(&f[i]));
  }
  EXPECT_EQ((std::set<std::string>{"AB-art.APP", "AB-art-2.APP", "AB-art-3.APP", kInboxLogName}), Entries(inbox));
  // The fourth is dropped by the reset, unnamed, and door mode ends.
  DosFilesReset();
  EXPECT_FALSE(DosInDoorMode());
  EXPECT_EQ(-1, fcntl(f[3].handle, F_GETFD));
  EXPECT_EQ(3u, Lines(Log()).size());
  // Outside door mode a save is a plain create in the current directory again.
  std::ofstream(cwd + "/ab-ART.app", std::ios::binary) << "old";
  ASSERT_EQ(0, Save("AB-art.APP", 'p'));
  EXPECT_EQ(std::set<std::string>{"ab-ART.app"}, Entries(cwd));
  EXPECT_EQ(Record('p'), Contents(cwd + "/ab-ART.app"));
  EXPECT_EQ(4u, Entries(inbox).size());
}

TEST(DosEnterInbox, NeedsADirectoryThatTakesUnnamedFiles) {
  TempDir dir;
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(ENOENT, DosEnterInbox((dir / "missing").c_str(), kKermit));
  EXPECT_EQ(ENOTDIR, DosEnterInbox((dir / "file").c_str(), kKermit));
  EXPECT_FALSE(DosInDoorMode());
  if (FileExists("/proc/self")) {
    // procfs makes no files: entering it fails however it is opened.
    EXPECT_NE(0, DosEnterInbox("/proc/self", kKermit));
    EXPECT_FALSE(DosInDoorMode());
  }
  EXPECT_EQ(0, DosEnterInbox(dir.path().c_str(), kKermit));
  EXPECT_TRUE(DosInDoorMode());
  EXPECT_EQ((std::set<std::string>{"file"}), Entries(dir.path()));  // the check left nothing
  DosFilesReset();
  EXPECT_FALSE(DosInDoorMode());
  // The machine's power-on leaves door mode too: a program run again starts without it.
  ASSERT_EQ(0, DosEnterInbox(dir.path().c_str(), kKermit));
  ResetMachine();
  EXPECT_FALSE(DosInDoorMode());
}

// Linking the record by its /proc entry where linking by descriptor is refused.
TEST_F(DoorInbox, SaveLinksThroughProcWhereTheDescriptorCannotBeLinked) {
  const int status = InChild([&] {
    if (!WithoutOpenat2AndLinkByDescriptor()) return 98;
    // The filter holds: linking by descriptor fails as on a kernel that refuses it.
    int probe = openat(AT_FDCWD, outside.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0 || linkat(probe, "", AT_FDCWD, (outside + "/probe").c_str(), AT_EMPTY_PATH) == 0 || errno != ENOENT)
      return 97;
    close(probe);
    return Save("KR-art.APP", 'p');
  });
  ASSERT_NE(98, status) << "no seccomp filter on this machine";
  EXPECT_EQ(0, status);
  EXPECT_EQ(Record('p'), Contents(inbox + "/KR-art.APP"));
  EXPECT_EQ(1u, Lines(Log()).size());
  EXPECT_TRUE(Entries(outside).empty());
}

// The viewer's names against an inbox with links in and out, a directory, a pipe and
// the log; outside it a file that must never be opened or read. The same table runs
// where the kernel lacks openat2: links are then refused, not followed.
// The viewer only reads: its descriptor is read-only, in door mode and outside it, so a
// file it may not write (outside door mode: on a read-only mount, which denies writing
// to root as well) is shown, and a write through it is refused as DOS refuses one.
TEST_F(DoorInbox, TheViewerOpensFilesReadOnly) {
  constexpr int kMountRefused = 99;
  const std::string ro = outside + "/ro";
  ASSERT_EQ(0, mkdir(ro.c_str(), 0755));
  std::ofstream(ro + "/KR-art.APP", std::ios::binary) << Record('R');
  std::ofstream(inbox + "/KR-art.APP", std::ios::binary) << Record('R');
  for (bool doorMode : {true, false}) {
    SCOPED_TRACE(doorMode ? "door mode" : "outside door mode");
    const std::string result = outer / "result";
    const int status = InChild([&]() -> int {
      if (!doorMode) {
        DosFilesReset();
        if (!OwnMountNamespace() || mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, ro.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
          std::ofstream(outer / "mount-error") << std::strerror(errno);
          return kMountRefused;
        }
      }
      DosFile f{-1, 2000};
      const std::string name = doorMode ? "KR-art.APP" : ro + "/KR-art.APP";
      if (int r = DosOpen(&f, Name(name), 2000)) return r;
      std::string record(2000, '\0');
      if (int r = DosReadRecord(&f, record.data())) return r;
      std::ofstream(result) << (record == Record('R')) << (fcntl(f.handle, F_GETFL) & O_ACCMODE) << " "
                            << DosWriteRecord(&f, record.data());
      return DosClose(&f);
    });
    if (status == kMountRefused) {
      const std::string why = "cannot bind-mount read-only here: " + Contents(outer / "mount-error");
      if (RunningInCi()) FAIL() << why;
      GTEST_SKIP() << why;
    }
    EXPECT_EQ(0, status);
    // Read whole, opened O_RDONLY (0), and a write refused.
    EXPECT_EQ("10 " + std::to_string(kDosAccessDenied), Contents(result));
  }
}

TEST_F(DoorInbox, ViewerOpensOnlyFilesInTheInbox) {
  const std::string secret = outside + "/secret.APP";
  std::ofstream(secret, std::ios::binary) << Record('S');
  std::ofstream(inbox + "/KR-art.APP", std::ios::binary) << Record('K');
  std::ofstream(inbox + "/..-art.APP", std::ios::binary) << Record('D');
  std::ofstream(inbox + "/" + kInboxLogName, std::ios::binary) << Record('L');
  ASSERT_EQ(0, link((inbox + "/" + kInboxLogName).c_str(), (inbox + "/hard.APP").c_str()));
  ASSERT_EQ(0, mkdir((inbox + "/sub").c_str(), 0755));
  std::ofstream(inbox + "/sub/x.APP", std::ios::binary) << Record('X');
  ASSERT_EQ(0, mkfifo((inbox + "/pipe.APP").c_str(), 0644));
  // The door's own files: the callers' addresses counted, a save's temporary.
  std::ofstream(inbox + "/.morva-saves", std::ios::binary) << Record('A');
  std::ofstream(inbox + "/.morva-save-1-0", std::ios::binary) << Record('T');
  struct Link {
    const char* name;
    std::string target;
  } links[] = {
      {"in.APP", "KR-art.APP"},          {"insub.APP", "sub/x.APP"},         {"up.APP", "sub/../KR-art.APP"},
      {"out.APP", "../outside/secret.APP"}, {"abs.APP", secret},               {"inabs.APP", inbox + "/KR-art.APP"},
      {"loop.APP", "loop.APP"},          {"dangling.APP", "nowhere"},        {"subdir.APP", "sub"},
      {"logl.APP", kInboxLogName},       {"proc.APP", "/proc/self/cwd/x"},   {"dev.APP", "/dev/zero"},
      {"saves.APP", ".morva-saves"},
  };
  for (const Link& l : links) ASSERT_EQ(0, symlink(l.target.c_str(), (inbox + "/" + l.name).c_str())) << l.name;
  std::string backslashed = secret;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');

  struct Case {
    std::string typed;
    int code;             // and the first byte of the record when 0
    char opened;
    int codeWithoutOpenat2;  // where links are not followed
  } cases[] = {
      {"KR-art.APP", 0, 'K', 0},
      {"kr-ART.app", 0, 'K', 0},
      {"..-art.APP", 0, 'D', 0},
      {"in.APP", 0, 'K', kDosPathNotFound},
      {"IN.app", 0, 'K', kDosPathNotFound},
      {"insub.APP", 0, 'X', kDosPathNotFound},
      {"up.APP", 0, 'K', kDosPathNotFound},
      {secret, kDosPathNotFound, 0, kDosPathNotFound},
      {backslashed, kDosPathNotFound, 0, kDosPathNotFound},
      {"../outside/secret.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"..\\outside\\secret.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"..", kDosPathNotFound, 0, kDosPathNotFound},
      {".", kDosPathNotFound, 0, kDosPathNotFound},
      {"sub/x.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"sub\\x.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"C:KR-art.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"out.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"OUT.app", kDosPathNotFound, 0, kDosPathNotFound},
      {"abs.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"inabs.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"loop.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"proc.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"dev.APP", kDosPathNotFound, 0, kDosPathNotFound},
      {"dangling.APP", kDosFileNotFound, 0, kDosPathNotFound},
      {"missing.APP", kDosFileNotFound, 0, kDosFileNotFound},
      {"", kDosFileNotFound, 0, kDosFileNotFound},
      {"sub", kDosAccessDenied, 0, kDosAccessDenied},
      {"SUB", kDosAccessDenied, 0, kDosAccessDenied},
      {"subdir.APP", kDosAccessDenied, 0, kDosPathNotFound},
      {"pipe.APP", kDosAccessDenied, 0, kDosAccessDenied},
      {kInboxLogName, kDosAccessDenied, 0, kDosAccessDenied},
      {"APPLICATIONS.LOG", kDosAccessDenied, 0, kDosAccessDenied},
      {"hard.APP", kDosAccessDenied, 0, kDosAccessDenied},
      {"logl.APP", kDosAccessDenied, 0, kDosPathNotFound},
      {".morva-saves", kDosAccessDenied, 0, kDosAccessDenied},
      {".MORVA-SAVES", kDosAccessDenied, 0, kDosAccessDenied},
      {".morva-save-1-0", kDosAccessDenied, 0, kDosAccessDenied},
      {"saves.APP", kDosAccessDenied, 0, kDosPathNotFound},
  };
  // Every open or read of the file outside, of the directory it is in, and of the pipe.
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const std::string& watched : {secret, outside, inbox + "/pipe.APP"})
    ASSERT_GE(inotify_add_watch(watch, watched.c_str(), IN_OPEN | IN_ACCESS), 0);

  // Each case's result: the DOS code, and the record's first byte when it opened.
  auto runTable = [&](std::vector<int>* results) {
    for (const Case& c : cases) {
      DosFile f;
      int code = DosOpen(&f, Name(c.typed), 2000);
      char record[2000] = {};
      if (code == 0) {
        code = DosReadRecord(&f, record) == 0 ? 0 : -1;
        DosClose(&f);
      } else if (f.handle != -1) {
        code = -2;
      }
      results->push_back(code);
      results->push_back(record[0]);
    }
  };
  std::vector<int> results;
  runTable(&results);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].code, results[2 * i]) << cases[i].typed;
    EXPECT_EQ(cases[i].opened, results[2 * i + 1]) << cases[i].typed;
  }

  // Without openat2, in a child that reports its results through a pipe.
  int channel[2];
  ASSERT_EQ(0, pipe(channel));
  const int status = InChild([&] {
    close(channel[0]);
    if (!WithoutOpenat2AndLinkByDescriptor()) return 98;
    if (syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) != -1 || errno != ENOSYS) return 97;
    DosFilesReset();
    if (DosEnterInbox(inbox.c_str(), kKermit) != 0) return 96;
    std::vector<int> childResults;
    runTable(&childResults);
    const ssize_t size = static_cast<ssize_t>(childResults.size() * sizeof(int));
    return write(channel[1], childResults.data(), static_cast<size_t>(size)) == size ? 0 : 95;
  });
  close(channel[1]);
  std::vector<int> fallback(2 * std::size(cases), -9);
  const ssize_t got = read(channel[0], fallback.data(), fallback.size() * sizeof(int));
  close(channel[0]);
  ASSERT_NE(98, status) << "no seccomp filter on this machine";
  EXPECT_EQ(0, status);
  EXPECT_EQ(static_cast<ssize_t>(fallback.size() * sizeof(int)), got);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].codeWithoutOpenat2, fallback[2 * i]) << "without openat2: " << cases[i].typed;
    EXPECT_EQ(cases[i].codeWithoutOpenat2 == 0 ? cases[i].opened : 0, fallback[2 * i + 1]) << cases[i].typed;
  }

  char event[sizeof(inotify_event) + 256];
  EXPECT_LT(read(watch, event, sizeof event), 0) << "something outside the inbox, or the pipe, was opened";
  // The watch does see an open when there is one.
  close(open(secret.c_str(), O_RDONLY));
  EXPECT_GT(read(watch, event, sizeof event), 0);
  close(watch);
  EXPECT_EQ(Record('S'), Contents(secret));
}

}  // namespace
