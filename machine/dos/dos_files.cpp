#include "dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cp437.h"

namespace {

// The error DOS gives for a name that cannot be opened: a missing directory in the
// path is "path not found", a missing file in an existing directory "file not found".
int ErrorFromErrno(int error, const char* hostName) {
  switch (error) {
    case ENOENT: {
      const char* slash = std::strrchr(hostName, '/');
      if (slash == nullptr) return kDosFileNotFound;
      char dir[4096];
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

int OpenWith(DosFile* file, const uint8_t* name, uint16_t recordSize, int flags) {
  char hostName[4096];
  HostFileName(name, hostName, sizeof hostName);
  file->handle = -1;
  file->recordSize = recordSize;
  if (hostName[0] == '\0') return kDosFileNotFound;
  int fd = ::open(hostName, flags | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorFromErrno(errno, hostName);
  file->handle = fd;
  return 0;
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
  int result = OpenWith(file, name, recordSize, O_RDWR | O_CREAT | O_TRUNC);
  // A create never misses the file itself, only the directory it goes in (which may
  // even be the current one, removed since).
  return result == kDosFileNotFound ? kDosPathNotFound : result;
}

int DosOpen(DosFile* file, const uint8_t* name, uint16_t recordSize) {
  int result = OpenWith(file, name, recordSize, O_RDWR);
  if (result == 0) {
    // A directory opens on some systems, and a pipe or socket would block the first
    // read for ever; DOS refuses them.
    struct stat st;
    if (fstat(file->handle, &st) == 0 && (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
      ::close(file->handle);
      file->handle = -1;
      return kDosAccessDenied;
    }
  }
  return result;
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
