// The programs a page can start, by name. The site's build lists applicant and boardad
// (web_programs.cpp); a test build lists its own.
#pragma once
#include <cstddef>

struct WebProgram {
  const char* name;
  void (*entry)();
  void (*reset)();
};

extern const WebProgram kWebPrograms[];
extern const size_t kWebProgramCount;
