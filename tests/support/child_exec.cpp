/*
 * Last steps of a forked child: SetTestTerminalEnvironment pins a UTF-8 locale and drops display
 * and colour hints, and ExecChild sets env over the inherited environment, then execv's the
 * binary, exiting 127 when that fails.
 */
#include "child_exec.h"

#include <unistd.h>

#include <cstdlib>

void SetTestTerminalEnvironment() {
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("COLORTERM");
  unsetenv("DISPLAY");
}

void ExecChild(const std::string& binary, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env) {
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  _exit(127);
}
