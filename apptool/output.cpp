/*
 * Output steps the commands share: problems go to standard error with a printable path, text goes
 * to standard output with a checked write and flush, and files that are no applications are
 * reported and dropped.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "text.h"

void ReportProblem(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "apptool: %s: %s\n", PrintableName(path).c_str(), reason.c_str());
}

bool WriteOut(const std::string& text) {
  // The flush is checked too, since buffered data may fail only then.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  std::fprintf(stderr, "apptool: standard output: %s\n", std::strerror(errno));
  return false;
}

std::vector<const AppFile*> ApplicationsOnly(const std::vector<AppFile>& files) {
  std::vector<const AppFile*> applications;
  for (const AppFile& file : files) {
    if (file.verdict == FileVerdict::Readable)
      applications.push_back(&file);
    else
      ReportProblem(file.path, file.reason);
  }
  return applications;
}
