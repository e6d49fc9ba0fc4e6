// The last steps of a forked child that becomes a program under test.
#pragma once
#include <map>
#include <string>
#include <vector>

// The environment of a program on a test's terminal: a UTF-8 locale, and none of the
// display or colour hints of the shell that runs the tests.
void SetTestTerminalEnvironment();

// Sets `env` over the environment and replaces the child with `binary args...`; exits
// with 127 when it cannot.
[[noreturn]] void ExecChild(const std::string& binary, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env);
