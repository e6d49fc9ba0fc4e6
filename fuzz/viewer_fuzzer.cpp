// applicant's viewer on any file content, in-process on the emulated machine: the input
// is the file; the keys type its path, show page 1, page 2, page 1 again, page 2 again
// and leave. A file of a whole record must be shown and left normally with the cursor
// under the credits; a shorter one must end in the read-past-end report. Either way the
// viewer must leave the file as it was and create nothing.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sanitizer/common_interface_defs.h>

#include "dos_console.h"
#include "dos_files.h"
#include "dos_runtime.h"
#include "entry.h"
#include "test_host.h"
#include "keyboard_layout.h"
#include "vga.h"

namespace {

TestHost host;
std::string dir;
std::string path;
int firstFreeDescriptor = -1;

int quietStderr = -1, realStderr = -1;

[[noreturn]] void Fail(const char* what, long long detail) {
  std::fprintf(stderr, "viewer: %s (%lld)\n", what, detail);
  std::abort();
}

// The program's runtime-error report goes to standard error on every short file; while
// it runs, that is /dev/null. The sanitizers report to the real one all the time.
void Quiet(bool on) {
  std::fflush(stderr);
  ::dup2(on ? quietStderr : realStderr, 2);
}

void WriteInput(const uint8_t* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) || ::close(fd) != 0) Fail("cannot write input", errno);
}

std::vector<uint8_t> ReadInput() {
  std::vector<uint8_t> bytes;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("input file gone", errno);
  uint8_t buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  ::close(fd);
  return bytes;
}

int EntriesInDirectory() {
  DIR* d = ::opendir(dir.c_str());
  if (!d) Fail("directory gone", errno);
  int n = 0;
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
  ::closedir(d);
  return n;
}

// What DOS does for a program that ends: its files are closed. A run that ends in a
// report leaves the .APP file open.
void CloseFilesOfTheRun() {
  for (int fd = firstFreeDescriptor; fd < firstFreeDescriptor + 16; ++fd)
    if (::fcntl(fd, F_GETFD) != -1) ::close(fd);
}

void Type(const std::string& text) {
  for (char c : text) host.keys.push_back(KeyForCharacter(static_cast<uint8_t>(c)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed where there is one: a disk file system writes the truncated and
  // rewritten input back to disk at every close, a tenth of each execution.
  char shm[] = "/dev/shm/morvafuzzviewerXXXXXX";
  char tmp[] = "/tmp/morvafuzzviewerXXXXXX";
  const char* made = ::mkdtemp(shm);
  if (!made) made = ::mkdtemp(tmp);
  if (!made) Fail("mkdtemp", errno);
  dir = made;
  path = dir + "/FZ-art.APP";
  realStderr = ::dup(2);
  quietStderr = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (realStderr < 0 || quietStderr < 0) Fail("cannot set up standard error", errno);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(realStderr)));
  firstFreeDescriptor = ::dup(0);
  ::close(firstFreeDescriptor);
  std::atexit([] {
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return -1;
  WriteInput(data, size);
  host.Start();
  ResetApplicant();
  char arg0[] = "applicant", arg1[] = "/view";
  char* argv[] = {arg0, arg1, nullptr};
  SetCommandLine(2, argv);
  Type(path);
  host.keys.push_back(MakeKey(scan::kEnter, 13));
  host.keys.push_back(MakeKey(scan::kPgDn, 0));   // page 2
  host.keys.push_back(MakeKey(scan::kPgUp, 0));   // page 1 again
  host.keys.push_back(KeyForCharacter(','));      // page 2 again
  host.keys.push_back(AltKeyForLetter('Z'));      // leave

  int status = 0;
  Quiet(true);
  try {
    ApplicantMain();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  Quiet(false);
  CloseFilesOfTheRun();

  const int expected = size < 2000 ? kDosReadPastEnd : 0;
  if (status != expected) Fail("exit status", status);
  if (status == 0) {
    if (!host.keys.empty() || KeyboardCount() != 0) Fail("keys left over", KeyboardCount());
    if (WhereX() != 1 || WhereY() != 23) Fail("cursor not under the credits", WhereY());
  }
  if (WhereX() < 1 || WhereX() > 80 || WhereY() < 1 || WhereY() > 25) Fail("cursor off the screen", WhereX());
  if (Vga.cursorOffset != (WhereY() - 1) * 80 + WhereX() - 1) Fail("hardware cursor elsewhere", Vga.cursorOffset);
  if (EntriesInDirectory() != 1) Fail("the viewer created a file", EntriesInDirectory());
  std::vector<uint8_t> after = ReadInput();
  if (after.size() != size || (size > 0 && std::memcmp(after.data(), data, size) != 0))
    Fail("the viewer changed the file", static_cast<long long>(after.size()));
  return 0;
}
