// Record files, the DOS error numbers of their failures, and names taken as DOS takes
// them: either separator, letters in any case, characters DOS refuses, devices.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dos_files.h"
#include "program_runner.h"

namespace {

// Each test runs in a fresh directory of its own, which is its current directory.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(0, chdir(dir.c_str()));
  }
  void TearDown() override { ASSERT_EQ(0, chdir(previous)); }
  static const uint8_t* Name(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.c_str()); }
  // A file of `size` bytes, every one of them `mark`.
  static void Put(const std::string& path, char mark, size_t size = 2000) {
    std::ofstream(path, std::ios::binary) << std::string(size, mark);
  }
  static std::string Contents(const std::string& path) { return ReadText(path); }
  // The names in the current directory, without . and ..
  static std::set<std::string> Entries() { return ::Entries("."); }
  char previous[4096];
  TempDir temp;
  const std::string dir = temp.path();
};

TEST_F(DosFiles, RecordRoundTrip) {
  uint8_t record[2000];
  for (int i = 0; i < 2000; ++i) record[i] = static_cast<uint8_t>(i * 7);
  DosFile f;
  ASSERT_EQ(0, DosCreate(&f, Name("AB-art.APP"), 2000));
  ASSERT_EQ(0, DosWriteRecord(&f, record));
  ASSERT_EQ(0, DosClose(&f));
  struct stat st;
  ASSERT_EQ(0, stat("AB-art.APP", &st));
  EXPECT_EQ(2000, st.st_size);
  uint8_t back[2000] = {};
  ASSERT_EQ(0, DosOpen(&f, Name(dir + "/AB-art.APP"), 2000));
  ASSERT_EQ(0, DosReadRecord(&f, back));
  ASSERT_EQ(0, DosClose(&f));
  EXPECT_EQ(0, std::memcmp(record, back, 2000));
  // Creating again truncates.
  ASSERT_EQ(0, DosCreate(&f, Name("AB-art.APP"), 2000));
  ASSERT_EQ(0, DosClose(&f));
  ASSERT_EQ(0, stat("AB-art.APP", &st));
  EXPECT_EQ(0, st.st_size);
}

TEST_F(DosFiles, FailuresGiveDosErrorNumbers) {
  DosFile f;
  EXPECT_EQ(kDosFileNotFound, DosOpen(&f, Name("missing.APP"), 2000));
  EXPECT_EQ(kDosPathNotFound, DosOpen(&f, Name("nodir/x.APP"), 2000));
  EXPECT_EQ(kDosPathNotFound, DosCreate(&f, Name("nodir/x.APP"), 2000));
  EXPECT_EQ(kDosAccessDenied, DosOpen(&f, Name(dir), 2000));
  ASSERT_EQ(0, mkfifo("pipe", 0644));
  EXPECT_EQ(kDosAccessDenied, DosOpen(&f, Name("pipe"), 2000));  // its first read would never return
  EXPECT_EQ(kDosFileNotFound, DosOpen(&f, Name(""), 2000));
  EXPECT_EQ(kDosPathNotFound, DosCreate(&f, Name(""), 2000));

  // The current directory removed under the program: the create misses its directory.
  ASSERT_EQ(0, mkdir("gone", 0755));
  ASSERT_EQ(0, chdir("gone"));
  ASSERT_EQ(0, rmdir((dir + "/gone").c_str()));
  EXPECT_EQ(kDosPathNotFound, DosCreate(&f, Name("AB-art.APP"), 2000));
  ASSERT_EQ(0, chdir(dir.c_str()));

  Put("short.APP", 'x', 1999);
  uint8_t record[2000];
  ASSERT_EQ(0, DosOpen(&f, Name("short.APP"), 2000));
  EXPECT_EQ(kDosReadPastEnd, DosReadRecord(&f, record));
  DosClose(&f);

  ASSERT_EQ(0, symlink("/dev/full", "full"));
  ASSERT_EQ(0, DosCreate(&f, Name("full"), 2000));
  EXPECT_EQ(kDosShortWrite, DosWriteRecord(&f, record));
  DosClose(&f);
}

TEST_F(DosFiles, NamesAreCodePage437AndEndAtZero) {
  const uint8_t name[] = {0x82, 'A', 0, 'x'};  // é, A, then the end
  char host[64];
  HostFileName(name, host, sizeof host);
  EXPECT_STREQ("\xC3\xA9" "A", host);
}

// Typed paths against the files present: the error number, or which file opened (told
// by the byte every file is filled with).
TEST_F(DosFiles, OpenTakesPathsAsDosDoes) {
  Put("AB-art.APP", 'A');
  ASSERT_EQ(0, mkdir("sub", 0755));
  Put("sub/AB-art.APP", 'S');
  ASSERT_EQ(0, mkdir("Deep", 0755));
  ASSERT_EQ(0, mkdir("Deep/Er", 0755));
  Put("Deep/Er/File.app", 'E');
  // Four spellings of one name, made in an order unlike their byte order.
  Put("kr-mus.APP", 'c');
  Put("kR-mus.APP", 'd');
  Put("KR-mus.APP", 'a');
  Put("Kr-mus.APP", 'b');
  ASSERT_EQ(0, mkdir("two", 0755));
  ASSERT_EQ(0, mkdir("TWO", 0755));
  Put("two/x.APP", 'w');
  Put("TWO/x.APP", 'W');
  Put("\xC3\xA9t\xC3\xA9.APP", 'e');  // été in code page 437 is 82 74 82
  ASSERT_EQ(0, symlink("AB-art.APP", "link.APP"));
  ASSERT_EQ(0, symlink("/dev/zero", "zero.APP"));
  ASSERT_EQ(0, symlink("nowhere", "dangling.APP"));
  ASSERT_EQ(0, mkfifo("pipe", 0644));
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "sock");
  ASSERT_EQ(0, bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));
  std::string backslashed = dir, upper = dir;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    std::string typed;
    int code;
    char opened;  // the file's byte when the open succeeds
  } cases[] = {
      {"AB-art.APP", 0, 'A'},
      {"ab-art.app", 0, 'A'},
      {"aB-ARt.aPp", 0, 'A'},
      {"sub\\AB-art.APP", 0, 'S'},
      {"sub/AB-art.APP", 0, 'S'},
      {"SUB\\ab-art.app", 0, 'S'},
      {"sub\\/AB-art.APP", 0, 'S'},
      {"sub/..\\ab-art.app", 0, 'A'},
      {".\\SUB\\.\\ab-ART.APP", 0, 'S'},
      {"deep\\er\\file.APP", 0, 'E'},
      {"DEEP/Er\\FILE.app", 0, 'E'},
      {backslashed + "\\ab-art.app", 0, 'A'},
      {upper + "\\SUB\\AB-ART.APP", 0, 'S'},
      // Exact spelling first, then byte order: KR before Kr before kR before kr.
      {"kr-mus.APP", 0, 'c'},
      {"kR-mus.APP", 0, 'd'},
      {"Kr-mus.APP", 0, 'b'},
      {"KR-MUS.APP", 0, 'a'},
      {"kr-MUS.app", 0, 'a'},
      {"two\\X.app", 0, 'w'},
      {"TWO\\X.app", 0, 'W'},
      {"Two\\x.APP", 0, 'W'},
      // ASCII letters fold; é and É (82 and 90) are different characters.
      {"\x82T\x82.app", 0, 'e'},
      {"\x90t\x90.APP", kDosFileNotFound, 0},
      {"LINK.app", 0, 'A'},
      {"missing.APP", kDosFileNotFound, 0},
      {"SUB\\missing.APP", kDosFileNotFound, 0},
      {"nodir\\x.APP", kDosPathNotFound, 0},
      {"NoDir/Deeper\\x.APP", kDosPathNotFound, 0},
      {"ab-art.app\\x.APP", kDosPathNotFound, 0},  // a file where a directory should be
      {"Dangling.app", kDosFileNotFound, 0},
      {"SUB", kDosAccessDenied, 0},
      {"sub\\", kDosAccessDenied, 0},
      {"Deep\\ER", kDosAccessDenied, 0},
      {"PIPE", kDosAccessDenied, 0},
      {"sock", kDosAccessDenied, 0},
      {"Zero.APP", kDosAccessDenied, 0},
      {"/dev/zero", kDosAccessDenied, 0},
      {"\\dev\\zero", kDosAccessDenied, 0},
      {"/DEV/NULL", kDosAccessDenied, 0},
      {"/dev/ptmx", kDosAccessDenied, 0},
      {"/dev/tty", kDosAccessDenied, 0},
  };
  for (const Case& c : cases) {
    DosFile f;
    int code = DosOpen(&f, Name(c.typed), 2000);
    EXPECT_EQ(c.code, code) << c.typed;
    if (code != 0) {
      EXPECT_EQ(-1, f.handle) << c.typed;
      continue;
    }
    char record[2000] = {};
    EXPECT_EQ(0, DosReadRecord(&f, record)) << c.typed;
    EXPECT_EQ(c.opened, record[0]) << c.typed;
    EXPECT_EQ(0, DosClose(&f));
  }
  close(sock);
}

// A node that is not a regular file is refused without being opened: nothing reads
// from it, and opening alone can act (a terminal, a new pseudo-terminal, a pipe's
// writer let go). The file system tells every open of a watched node.
TEST_F(DosFiles, DevicesAndPipesAreNeverOpened) {
  ASSERT_EQ(0, mkfifo("pipe", 0644));
  std::vector<std::string> nodes = {"pipe"};
  if (mknod("zero", S_IFCHR | 0644, makedev(1, 5)) == 0)  // a /dev/zero of our own, when allowed
    nodes.push_back("zero");
  else
    std::printf("mknod not allowed here: the character device case is left out\n");
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const std::string& node : nodes) {
    ASSERT_GE(inotify_add_watch(watch, node.c_str(), IN_OPEN), 0);
    ASSERT_EQ(0, symlink(node.c_str(), (node + ".APP").c_str()));
  }
  for (const std::string& node : nodes) {
    for (const std::string& typed : {node, node + ".APP", "./" + node, "\\" + dir.substr(1) + "\\" + node}) {
      DosFile f;
      EXPECT_EQ(kDosAccessDenied, DosOpen(&f, Name(typed), 2000)) << typed;
      char event[sizeof(inotify_event) + 256];
      EXPECT_LT(read(watch, event, sizeof event), 0) << typed << " was opened";
    }
  }
  // The watch sees an open when there is one.
  int fd = open("pipe", O_RDWR | O_NONBLOCK);
  char event[sizeof(inotify_event) + 256];
  EXPECT_GT(read(watch, event, sizeof event), 0);
  close(fd);
  close(watch);
}

// Names a save hands over: refused ones create nothing; the others create exactly
// their own file in the current directory.
TEST_F(DosFiles, CreateRefusesWhatDosRefusesAndLeavesTheDirectory) {
  std::vector<std::string> refused = {"a/-art.APP", "\\x", "C:-art.APP", "/", "*?-art.APP", "../x", "sub\\x"};
  for (char c : std::string("\"*+,;<=>?[]|/\\:")) refused.push_back(std::string("A") + c + "-art.APP");
  for (int c = 1; c < 32; ++c) refused.push_back(std::string(1, static_cast<char>(c)));
  for (int c = 1; c < 32; ++c) refused.push_back(std::string("AB-art.AP") + static_cast<char>(c));
  ASSERT_EQ(0, mkdir("sub", 0755));
  for (const std::string& name : refused) {
    DosFile f;
    EXPECT_EQ(kDosPathNotFound, DosCreate(&f, Name(name), 2000)) << name;
    EXPECT_EQ(-1, f.handle);
    EXPECT_EQ(std::set<std::string>{"sub"}, Entries()) << name;
    for (const std::string& made : Entries())  // keeps a failure to its own case
      if (made != "sub") unlink(made.c_str());
  }
  ASSERT_EQ(0, rmdir("sub"));
  EXPECT_TRUE(Entries().empty());
  struct Fine {
    std::string name, host;
  } fine[] = {
      {"AB-art.APP", "AB-art.APP"},   {"..-art.APP", "..-art.APP"}, {"A", "A"},
      {"\x82\x81-mus.APP", "\xC3\xA9\xC3\xBC-mus.APP"},            {"{}-art.APP", "{}-art.APP"},
      {"~!-art.APP", "~!-art.APP"},   {"#$%&'()@^_`", "#$%&'()@^_`"}, {"a b", "a b"},
  };
  for (const Fine& c : fine) {
    DosFile f;
    ASSERT_EQ(0, DosCreate(&f, Name(c.name), 2000)) << c.name;
    ASSERT_EQ(0, DosClose(&f));
    EXPECT_EQ(std::set<std::string>{c.host}, Entries()) << c.name;
    ASSERT_EQ(0, unlink(c.host.c_str()));
  }
  DosFile f;
  EXPECT_EQ(kDosAccessDenied, DosCreate(&f, Name("."), 2000));  // the directory itself
}

// A save over a file whose name differs only in case writes into that file, as on DOS.
TEST_F(DosFiles, CreateReplacesAFileThatDiffersOnlyInCase) {
  struct Case {
    std::vector<std::string> present;  // each filled with 'o', 3000 bytes
    std::string name;
    std::string written;  // the file that gets the new record
  } cases[] = {
      {{"ab-ART.app"}, "AB-art.APP", "ab-ART.app"},
      {{"AB-art.APP", "ab-art.app"}, "AB-art.APP", "AB-art.APP"},
      {{"AB-art.APP", "ab-art.app"}, "ab-art.app", "ab-art.app"},
      {{"ab-art.app", "aB-art.APP", "Ab-art.APP"}, "AB-ART.APP", "Ab-art.APP"},
      {{"\xC3\xA9-x"}, "\x90-x", "\xC3\x89-x"},  // É is not é: a file of its own
      {{"other.APP"}, "AB-art.APP", "AB-art.APP"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : c.present) Put(name, 'o', 3000);
    std::set<std::string> expected(c.present.begin(), c.present.end());
    expected.insert(c.written);
    DosFile f;
    char record[2000];
    std::memset(record, 'n', sizeof record);
    ASSERT_EQ(0, DosCreate(&f, Name(c.name), 2000)) << c.name;
    ASSERT_EQ(0, DosWriteRecord(&f, record));
    ASSERT_EQ(0, DosClose(&f));
    EXPECT_EQ(expected, Entries()) << c.name;
    for (const std::string& name : expected)
      EXPECT_EQ(name == c.written ? std::string(2000, 'n') : std::string(3000, 'o'), Contents(name))
          << c.name << " -> " << name;
    for (const std::string& name : expected) ASSERT_EQ(0, unlink(name.c_str()));
  }
  // A directory that differs only in case is the name taken: no file beside it.
  ASSERT_EQ(0, mkdir("kr-art.app", 0755));
  DosFile f;
  EXPECT_EQ(kDosAccessDenied, DosCreate(&f, Name("KR-art.APP"), 2000));
  EXPECT_EQ(std::set<std::string>{"kr-art.app"}, Entries());
}

}  // namespace
