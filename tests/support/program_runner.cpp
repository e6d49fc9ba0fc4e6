/*
 * StartHeadless writes the script to .script, forks, and in the child runs the optional prepare
 * hook, changes directory, takes stdin from /dev/null, sends stdout and stderr to files, sets
 * MORVA_VIDEO and MORVA_SCRIPT and execs. Finish reaps the child and then reads those files back.
 * ReadDump loads the four files of a state dump.
 */
#include "program_runner.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "child_exec.h"

TempDir::TempDir() {
  char tmpl[] = "/tmp/morvatestXXXXXX";
  if (mkdtemp(tmpl)) path_ = tmpl;
}

TempDir::~TempDir() {
  // Setting MORVA_KEEP_TEST_FILES to anything keeps the directory; when mkdtemp failed path_ is
  // empty and nothing is removed.
  if (!path_.empty() && !std::getenv("MORVA_KEEP_TEST_FILES")) std::system(("rm -rf '" + path_ + "'").c_str());
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string s = ReadText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

Child StartHeadless(const std::string& binary, const std::vector<std::string>& args, const std::string& script,
                    const std::string& workdir, const RunSetup& setup) {
  Child child;
  // The script and output files live in filesDir, which may differ from the working directory.
  child.filesDir = setup.filesDir.empty() ? workdir : setup.filesDir;
  const std::string scriptPath = child.filesDir + "/.script";
  const std::string outPath = child.filesDir + "/.stdout", errPath = child.filesDir + "/.stderr";
  // The script is written before the fork, so the child finds it complete.
  std::ofstream(scriptPath, std::ios::binary) << script;
  child.pid = fork();
  if (child.pid == 0) {
    if (setup.prepare)
      if (int status = setup.prepare()) _exit(status);
    // 126 marks a failure to set the child up before the program ran; 127, from ExecChild, a
    // failure to start it.
    if (chdir(workdir.c_str()) != 0) _exit(126);
    std::FILE* in = std::freopen("/dev/null", "rb", stdin);
    std::FILE* out = std::freopen(outPath.c_str(), "wb", stdout);
    std::FILE* err = std::freopen(errPath.c_str(), "wb", stderr);
    if (!in || !out || !err) _exit(126);
    setenv("MORVA_VIDEO", "headless", 1);
    setenv("MORVA_SCRIPT", scriptPath.c_str(), 1);
    ExecChild(binary, args, setup.env);
  }
  return child;
}

RunResult Finish(const Child& child) {
  RunResult result;
  int wstatus = 0;
  if (child.pid > 0 && waitpid(child.pid, &wstatus, 0) == child.pid)
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = ReadText(child.filesDir + "/.stdout");
  result.err = ReadText(child.filesDir + "/.stderr");
  return result;
}

RunResult RunHeadless(const std::string& binary, const std::vector<std::string>& args, const std::string& script,
                      const std::string& workdir, const std::map<std::string, std::string>& env) {
  return Finish(StartHeadless(binary, args, script, workdir, RunSetup{"", env, nullptr}));
}

std::string StateDump::Row(int row, int col, int count) const {
  std::string s;
  // Columns count from 1 and the loop stops after column 80, so Row(3, 75) returns 6 characters.
  for (int c = col; c < col + count && c <= 80; ++c) s += static_cast<char>(Char(c, row));
  return s;
}

long StateDump::Number(const std::string& name) const {
  auto it = fields.find(name);
  if (it == fields.end()) return -1;
  // The mode field is read as hex, the others as decimal; a missing field gives -1.
  return std::strtol(it->second.c_str(), nullptr, name == "mode" ? 16 : 10);
}

bool RunningInCi() {
  const char* ci = std::getenv("CI");
  // Unset, empty, "false" and "0" all count as not CI.
  return ci && *ci && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

StateDump ReadDump(const std::string& prefix) {
  StateDump d;
  d.vram = ReadBytes(prefix + ".vram");
  d.text = ReadBytes(prefix + ".text");
  d.dac = ReadBytes(prefix + ".dac");
  std::istringstream txt(ReadText(prefix + ".txt"));
  std::string line;
  while (std::getline(txt, line)) {
    size_t colon = line.find(": ");
    if (colon != std::string::npos) d.fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  // A dump counts as read only when each of the three binary files has its exact size and the text
  // file gave at least one "name: value" field.
  d.ok = d.vram.size() == 65536 && d.text.size() == 4000 && d.dac.size() == 768 && !d.fields.empty();
  return d;
}
