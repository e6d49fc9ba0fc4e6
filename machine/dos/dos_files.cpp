#include "dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "cp437.h"
#include "dos_inbox.h"
#include "dos_names.h"

namespace {


bool MatchIgnoringCaseIn(const char* dir, char* part, size_t length) {
  DIR* d = opendir(dir);  // opens directories only: nothing else is touched
  if (d == nullptr) return false;
  const bool found = MatchIgnoringCase(d, part, length);
  closedir(d);
  return found;
}

// Turns a host name as given into the one to open, in place: '\' becomes '/', and each
// part of the path that does not exist as given takes the name of an entry that matches
// it but for case. Case variants have the same length, so the name keeps its length.
// Stops at the first part that matches nothing: the open then reports what is missing.
void ResolveHostName(char* path) {
  for (char* p = path; *p != '\0'; ++p)
    if (*p == '\\') *p = '/';
  char* part = path;
  for (;;) {
    while (*part == '/') ++part;
    if (*part == '\0') return;
    char* end = part;
    while (*end != '\0' && *end != '/') ++end;
    const char kept = *end;
    *end = '\0';
    struct stat st;
    bool found = lstat(path, &st) == 0;  // as given, even a link that leads nowhere
    if (!found && errno == ENOENT) {
      const size_t length = static_cast<size_t>(end - part);
      if (part == path) {
        found = MatchIgnoringCaseIn(".", part, length);
      } else {
        const char separator = part[-1];
        part[-1] = '\0';  // the directory the part is in
        found = MatchIgnoringCaseIn(path[0] == '\0' ? "/" : path, part, length);
        part[-1] = separator;
      }
    }
    *end = kept;
    if (!found) return;
    part = end;
  }
}

}  // namespace

void HostFileName(const uint8_t* name, char* out, size_t size) {
  size_t n = 0;
  for (; *name != 0; ++name) {
    char utf8[4];
    size_t len = Cp437ToUtf8(*name, utf8);
    if (n + len + 1 > size) break;
    std::memcpy(out + n, utf8, len);
    n += len;
  }
  out[n] = '\0';
}

int DosCreate(DosFile* file, const uint8_t* name, uint16_t recordSize) {
  file->handle = -1;
  file->recordSize = recordSize;
  // A create never misses the file itself, only the directory it goes in: an empty or
  // refused name, or the current directory removed since, is "path not found".
  if (name[0] == 0) return kDosPathNotFound;
  for (const uint8_t* c = name; *c != 0; ++c)
    if (RefusedInCreatedName(*c)) return kDosPathNotFound;
  if (DosInDoorMode()) return InboxCreate(file, name);
  char hostName[kHostNameSize];
  HostFileName(name, hostName, sizeof hostName);
  ResolveHostName(hostName);
  int fd = ::open(hostName, O_RDWR | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    int result = ErrorFromErrno(errno, hostName);
    return result == kDosFileNotFound ? kDosPathNotFound : result;
  }
  file->handle = fd;
  return 0;
}

int DosOpen(DosFile* file, const uint8_t* name, uint16_t recordSize) {
  file->handle = -1;
  file->recordSize = recordSize;
  if (DosInDoorMode()) return InboxOpen(file, name);
  char hostName[kHostNameSize];
  HostFileName(name, hostName, sizeof hostName);
  if (hostName[0] == '\0') return kDosFileNotFound;
  ResolveHostName(hostName);
  // Only a regular file is opened: opening a device can act on it (a terminal, a new
  // pseudo-terminal), a pipe can block the open, and their reads can wait for ever.
  struct stat st;
  if (stat(hostName, &st) != 0) return ErrorFromErrno(errno, hostName);
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  // Another node may take the name between the check and the open: the flags keep that
  // open from blocking or taking a terminal, and the check is made again on what opened.
  // Read-only: the viewer reads, and a file it may not write is still shown.
  int fd = ::open(hostName, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(errno, hostName);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file->handle = fd;
  return 0;
}

int DosReadRecord(DosFile* file, void* record) {
  size_t done = 0;
  while (done < file->recordSize) {
    ssize_t got = ::read(file->handle, static_cast<uint8_t*>(record) + done, file->recordSize - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EISDIR ? kDosAccessDenied : kDosReadPastEnd;
    }
    if (got == 0) return kDosReadPastEnd;
    done += static_cast<size_t>(got);
  }
  return 0;
}

int DosWriteRecord(DosFile* file, const void* record) {
  size_t done = 0;
  while (done < file->recordSize) {
    ssize_t put = ::write(file->handle, static_cast<const uint8_t*>(record) + done, file->recordSize - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kDosAccessDenied : kDosShortWrite;
    }
    if (put == 0) return kDosShortWrite;
    done += static_cast<size_t>(put);
  }
  return 0;
}

int DosClose(DosFile* file) {
  if (file->handle < 0) return 0;
  int saved = 0;
  if (InboxClose(file, &saved)) return saved;
  int result = ::close(file->handle);
  file->handle = -1;
  return result == 0 ? 0 : (errno == ENOSPC || errno == EDQUOT ? kDosShortWrite : kDosAccessDenied);
}

void DosFilesReset() { InboxReset(); }
