// Runs a program binary under the headless frontend, as a user's script would, and
// reads back what it left: exit status, standard output and error, state dumps.
#pragma once
#include <cstdint>
#include <map>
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

// Runs `binary args...` in `workdir` with MORVA_VIDEO=headless and the script text in a
// file. `env` adds variables (e.g. MORVA_FRAME_RATE).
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
bool FileExists(const std::string& path);
