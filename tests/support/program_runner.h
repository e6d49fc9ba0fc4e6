// Runs a program binary as a child process under the headless frontend, as a user's
// script would, and reads back what it left: exit status, standard output and error,
// state dumps, files. The file helpers (a directory of a test's own, reading a file,
// listing a directory) serve the in-process tests too.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;
  std::string out;  // standard output, raw bytes
  std::string err;
};

// A fresh empty directory under /tmp, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// How a run is set up besides its binary, arguments, script and working directory.
struct RunSetup {
  // Where the script, standard output and error go (.script, .stdout, .stderr); the
  // working directory when empty.
  std::string filesDir;
  std::map<std::string, std::string> env;  // variables added (e.g. MORVA_FRAME_RATE)
  // Runs in the child before it moves into the working directory; a nonzero result ends
  // the child with that status instead of starting the program.
  std::function<int()> prepare;
};

// A started run: the child and where its files are.
struct Child {
  pid_t pid = -1;
  std::string filesDir;
};

// Starts `binary args...` in `workdir` with MORVA_VIDEO=headless and the script text in
// a file, and returns at once: a test can act on the running program (see
// file_failures_e2e_test's gate) before Finish waits for it.
Child StartHeadless(const std::string& binary, const std::vector<std::string>& args, const std::string& script,
                    const std::string& workdir, const RunSetup& setup = {});
// Waits for the child and reads its status and output.
RunResult Finish(const Child& child);

// StartHeadless and Finish in one, with the files in the working directory.
RunResult RunHeadless(const std::string& binary, const std::vector<std::string>& args, const std::string& script,
                      const std::string& workdir, const std::map<std::string, std::string>& env = {});

struct StateDump {
  std::vector<uint8_t> vram;  // 65,536 bytes
  std::vector<uint8_t> text;  // 4000 bytes
  std::vector<uint8_t> dac;   // 768 bytes
  std::map<std::string, std::string> fields;  // mode, cursor_col, cursor_row, time_us, retraces, keys_waiting
  bool ok = false;

  uint8_t Char(int col, int row) const { return text[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2)]; }
  uint8_t Attr(int col, int row) const { return text[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2 + 1)]; }
  // The characters of a row from `col`, `count` of them.
  std::string Row(int row, int col = 1, int count = 80) const;
  uint8_t Pixel(int x, int y) const { return vram[static_cast<size_t>(y * 320 + x)]; }
  long Number(const std::string& name) const;
};

StateDump ReadDump(const std::string& prefix);
// Whether this run is CI's (CI set, and not to "false" or "0"): there a piece of the test
// setup that is missing is a failure, not a reason to skip.
bool RunningInCi();
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
bool FileExists(const std::string& path);
// The names in a directory, without . and ..; empty when it cannot be read.
std::set<std::string> Entries(const std::string& dir);
