#include "dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "cp437.h"

namespace {

// Room for any name: 255 code page 437 characters take at most 765 bytes of UTF-8.
constexpr size_t kHostNameSize = 4096;

// The error DOS gives for a name that cannot be opened: a missing directory in the
// path is "path not found", a missing file in an existing directory "file not found".
int ErrorFromErrno(int error, const char* hostName) {
  switch (error) {
    case ENOENT: {
      const char* slash = std::strrchr(hostName, '/');
      if (slash == nullptr) return kDosFileNotFound;
      char dir[kHostNameSize];
      size_t n = static_cast<size_t>(slash - hostName);
      if (n == 0) return kDosFileNotFound;  // under the root
      if (n >= sizeof dir) return kDosPathNotFound;
      std::memcpy(dir, hostName, n);
      dir[n] = '\0';
      struct stat st;
      return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? kDosFileNotFound : kDosPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosShortWrite;
    default:
      return kDosAccessDenied;
  }
}

// The characters DOS does not take in a file name, and those that would make a name
// reach another directory or drive.
bool RefusedInCreatedName(uint8_t c) { return c < 32 || std::strchr("\"*+,;<=>?[]|/\\:", c) != nullptr; }

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the directory entry `entry` is the `length` bytes at `part` but for the case
// of ASCII letters. Bytes of UTF-8 sequences are all above 127 and must be equal.
bool SameButCase(const char* entry, const char* part, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (entry[i] == '\0' || FoldCase(entry[i]) != FoldCase(part[i])) return false;
  return entry[length] == '\0';
}

// Writes over the `length` bytes at `part` the name of the entry of directory `dir`
// that matches them but for case, the first in byte order when several do. False when
// none does or the directory cannot be read.
bool MatchIgnoringCase(const char* dir, char* part, size_t length) {
  DIR* d = opendir(dir);  // opens directories only: nothing else is touched
  if (d == nullptr) return false;
  char best[NAME_MAX + 1];
  bool found = false;
  while (const dirent* e = readdir(d)) {
    if (SameButCase(e->d_name, part, length) && (!found || std::strcmp(e->d_name, best) < 0)) {
      std::memcpy(best, e->d_name, length + 1);
      found = true;
    }
  }
  closedir(d);
  if (found) std::memcpy(part, best, length);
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
        found = MatchIgnoringCase(".", part, length);
      } else {
        const char separator = part[-1];
        part[-1] = '\0';  // the directory the part is in
        found = MatchIgnoringCase(path[0] == '\0' ? "/" : path, part, length);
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
  int fd = ::open(hostName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
  int result = ::close(file->handle);
  file->handle = -1;
  return result == 0 ? 0 : (errno == ENOSPC || errno == EDQUOT ? kDosShortWrite : kDosAccessDenied);
}
