// Record files and the DOS error numbers of their failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dos_files.h"

namespace {

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the buffer must be writable, and dir copies the
    // resulting name.
    char tmpl[] = "/tmp/dosfilesXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
  }
  // Removes the directory and anything a test left in it, including the fifo.
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  std::string Path(const char* name) { return dir + "/" + name; }
  const uint8_t* Name(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.c_str()); }
  std::string dir;
};

TEST_F(DosFiles, RecordRoundTrip) {
  uint8_t record[2000];
  // The byte cast wraps i*7 past 255, so a swapped or shifted byte would fail the compare.
  for (int i = 0; i < 2000; ++i) record[i] = static_cast<uint8_t>(i * 7);
  DosFile f;
  std::string p = Path("AB-art.APP");
  ASSERT_EQ(0, DosCreate(&f, Name(p), 2000));
  ASSERT_EQ(0, DosWriteRecord(&f, record));
  ASSERT_EQ(0, DosClose(&f));
  struct stat st;
  ASSERT_EQ(0, stat(p.c_str(), &st));
  // One record written gives a file of exactly the record size.
  EXPECT_EQ(2000, st.st_size);
  uint8_t back[2000] = {};
  ASSERT_EQ(0, DosOpen(&f, Name(p), 2000));
  ASSERT_EQ(0, DosReadRecord(&f, back));
  ASSERT_EQ(0, DosClose(&f));
  EXPECT_EQ(0, std::memcmp(record, back, 2000));
  // Creating again truncates.
  ASSERT_EQ(0, DosCreate(&f, Name(p), 2000));
  ASSERT_EQ(0, DosClose(&f));
  ASSERT_EQ(0, stat(p.c_str(), &st));
  EXPECT_EQ(0, st.st_size);
}

TEST_F(DosFiles, FailuresGiveDosErrorNumbers) {
  DosFile f;
  EXPECT_EQ(kDosFileNotFound, DosOpen(&f, Name(Path("missing.APP")), 2000));
  EXPECT_EQ(kDosPathNotFound, DosOpen(&f, Name(Path("nodir/x.APP")), 2000));
  EXPECT_EQ(kDosPathNotFound, DosCreate(&f, Name(Path("nodir/x.APP")), 2000));
  // The directory exists but is not a file, so the result is access denied rather than not found.
  EXPECT_EQ(kDosAccessDenied, DosOpen(&f, Name(dir), 2000));
  std::string pipe = Path("pipe");
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
  EXPECT_EQ(kDosAccessDenied, DosOpen(&f, Name(pipe), 2000));  // its first read would never return
  EXPECT_EQ(kDosFileNotFound, DosOpen(&f, reinterpret_cast<const uint8_t*>(""), 2000));

  // The current directory removed under the program: the create misses its directory.
  char cwd[4096];
  // The working directory is saved and restored at the end so later steps do not run inside a
  // removed directory.
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  std::string gone = Path("gone");
  ASSERT_EQ(0, mkdir(gone.c_str(), 0755));
  ASSERT_EQ(0, chdir(gone.c_str()));
  ASSERT_EQ(0, rmdir(gone.c_str()));
  EXPECT_EQ(kDosPathNotFound, DosCreate(&f, reinterpret_cast<const uint8_t*>("AB-art.APP"), 2000));
  ASSERT_EQ(0, chdir(cwd));

  std::string shortFile = Path("short.APP");
  std::FILE* s = std::fopen(shortFile.c_str(), "wb");
  // The file is one byte short of a record, so the first read cannot fill it.
  std::string bytes(1999, 'x');
  std::fwrite(bytes.data(), 1, bytes.size(), s);
  std::fclose(s);
  uint8_t record[2000];
  ASSERT_EQ(0, DosOpen(&f, Name(shortFile), 2000));
  EXPECT_EQ(kDosReadPastEnd, DosReadRecord(&f, record));
  DosClose(&f);

  // Opening /dev/full succeeds, but every write to it fails for lack of space, which gives the
  // short-write number.
  ASSERT_EQ(0, DosCreate(&f, reinterpret_cast<const uint8_t*>("/dev/full"), 2000));
  EXPECT_EQ(kDosShortWrite, DosWriteRecord(&f, record));
  DosClose(&f);
}

TEST_F(DosFiles, NamesAreCodePage437AndEndAtZero) {
  const uint8_t name[] = {0x82, 'A', 0, 'x'};  // é, A, then the end
  char host[64];
  HostFileName(name, host, sizeof host);
  // The code page 437 byte comes back as its two-byte UTF-8 form, and the 'x' after the zero is
  // dropped.
  EXPECT_STREQ("\xC3\xA9" "A", host);
}

}  // namespace
