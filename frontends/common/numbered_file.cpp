#include "numbered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::string ReserveNumberedFile(const std::string& programName, const std::string& extension) {
  for (int n = 1; n <= 9999; ++n) {
    char name[300];
    std::snprintf(name, sizeof name, "%s-%04d.%s", programName.c_str(), n, extension.c_str());
    // Made here, exclusively, so that nothing already there is ever written over.
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}
