#include "app_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reads up to `size` bytes, however the system splits the read; -1 on an error.
ssize_t ReadFully(int fd, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

std::string UnknownKindReason(uint8_t first) {
  if (first == 0) return "not an application: unknown kind, field 25 is empty";
  char reason[96];
  if (first >= 0x20 && first < 0x7F)
    std::snprintf(reason, sizeof reason, "not an application: unknown kind, field 25 begins with \"%c\" (0x%02X)",
                  first, first);
  else
    std::snprintf(reason, sizeof reason, "not an application: unknown kind, field 25 begins with byte 0x%02X", first);
  return reason;
}

}  // namespace

AppFile ReadAppFile(const std::string& path) {
  AppFile file;
  file.path = path;
  // Non-blocking, so that a named pipe cannot hold the open; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A link that leads nowhere is an entry of the folder, no failure to read.
    struct stat link;
    if ((error == ENOENT || error == ELOOP) && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      file.verdict = FileVerdict::NotAnApplication;
      file.reason = "not an application: a link to nothing";
      file.modified = link.st_mtime;
    } else {
      file.reason = std::strerror(error);
    }
    return file;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    file.reason = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    file.verdict = FileVerdict::NotAnApplication;
    file.reason = S_ISDIR(st.st_mode) ? "not an application: a folder" : "not an application: not a regular file";
    file.modified = st.st_mtime;
  } else {
    file.modified = st.st_mtime;
    ssize_t got = ReadFully(fd, &file.record, sizeof file.record);
    if (got < 0) {
      file.reason = std::strerror(errno);
    } else if (got == 0) {
      file.verdict = FileVerdict::NotAnApplication;
      file.reason = "not an application: empty file";
    } else if (got < static_cast<ssize_t>(sizeof file.record)) {
      file.verdict = FileVerdict::NotAnApplication;
      file.reason = "not an application: " + std::to_string(got) + " bytes, shorter than one " +
                    std::to_string(sizeof file.record) + "-byte record";
    } else if (!KindOfTag(file.record.fields[24].chars[0], &file.kind)) {
      file.verdict = FileVerdict::NotAnApplication;
      file.reason = UnknownKindReason(file.record.fields[24].chars[0]);
    } else {
      // A longer file is read as the viewer reads it: the first record counts.
      file.verdict = FileVerdict::Readable;
    }
  }
  ::close(fd);
  return file;
}

const char* KindName(AppKind kind) {
  switch (kind) {
    case ArtistKind: return "artist";
    case CoderKind: return "coder";
    default: return "musician";
  }
}
