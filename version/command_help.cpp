/*
 * Answers --help or --version given as argv[1], writing to standard output and mapping any write
 * or flush failure to status 1 with a message on standard error.
 */
#include "command_help.h"

#include <cstdio>
#include <cstring>

#include "version.h"

bool AnswerHelpOrVersion(int argc, char** argv, const char* name, const char* help, int* status) {
  if (argc < 2) return false;
  bool written;
  if (std::strcmp(argv[1], "--help") == 0)
    written = std::fputs(help, stdout) >= 0;
  else if (std::strcmp(argv[1], "--version") == 0)
    written = std::printf("%s %s\n", name, MorvaVersion()) > 0;
  else
    return false;
  // Flushing before judging success catches write errors that buffered output reports only at
  // flush time.
  written = std::fflush(stdout) == 0 && written;
  if (!written) std::fprintf(stderr, "%s: cannot write to standard output\n", name);
  *status = written ? 0 : 1;
  return true;
}
