#include "dos_inbox.h"

#include <dirent.h>
#include <fcntl.h>
#ifdef __linux__
#include <linux/openat2.h>
#endif
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cp437.h"
#include "dos_files.h"
#include "dos_names.h"

namespace {

// A name as the program gives it, in code page 437: at most 255 characters, and room
// for the number a taken name gets.
constexpr size_t kNameSize = 256 + 8;
constexpr int kMaxNumber = 9999;
// Saves open at once; the program has one.
constexpr int kMaxPendingSaves = 4;

struct Inbox {
  bool active;
  int dir;  // the inbox, opened for reading (listing, locking)
  DoorIdentity who;
};

// A save between DosCreate and DosClose: its unnamed file and the name it asked for.
struct PendingSave {
  bool used;
  int fd;
  uint8_t name[kNameSize];
};

Inbox inbox = {false, -1, {}};
PendingSave pending[kMaxPendingSaves];

bool IsDotName(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Where a number goes in a name: before its last '.', unless that '.' starts the name;
// at the end when there is none.
size_t NumberPlace(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot == nullptr || dot == name ? std::strlen(name) : static_cast<size_t>(dot - name);
}

// `name` with "-N" put in for N > 1, both as code page 437 bytes.
void NumberedName(const uint8_t* name, int number, uint8_t* out) {
  const char* asText = reinterpret_cast<const char*>(name);
  const size_t place = NumberPlace(asText);
  const size_t length = std::strlen(asText);
  std::memcpy(out, name, place);
  size_t n = place;
  if (number > 1) n += static_cast<size_t>(std::snprintf(reinterpret_cast<char*>(out + n), 8, "-%d", number));
  std::memcpy(out + n, name + place, length - place + 1);
}

// The numbers 2..kMaxNumber whose "-N" form of `host` some entry of the inbox takes in any
// case, and 1 when the name itself is taken.
void TakenNumbers(const char* host, std::bitset<kMaxNumber + 1>* taken) {
  const int fd = openat(inbox.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (d == nullptr) {
    if (fd >= 0) close(fd);
    return;  // the link still never replaces: a taken name shows there
  }
  const size_t length = std::strlen(host);
  const size_t place = NumberPlace(host);
  while (const dirent* e = readdir(d)) {
    const char* entry = e->d_name;
    if (SameButCase(entry, host, length)) {
      taken->set(1);
      continue;
    }
    // STEM-DIGITS.EXT, the stem and extension in any case, the number without a leading 0.
    const size_t entryLength = std::strlen(entry);
    if (entryLength < length + 2) continue;
    if (!StartsSameButCase(entry, host, place) || entry[place] != '-') continue;
    if (entry[place + 1] < '1' || entry[place + 1] > '9') continue;
    const size_t extLength = length - place;
    const size_t digits = entryLength - place - 1 - extLength;
    if (digits < 1 || digits > 4) continue;
    int number = 0;
    bool ok = true;
    for (size_t i = 0; i < digits && ok; ++i) {
      const char c = entry[place + 1 + i];
      ok = c >= '0' && c <= '9';
      number = number * 10 + (c - '0');
    }
    if (ok && SameButCase(entry + place + 1 + digits, host + place, extLength) && number > 1) taken->set(number);
  }
  closedir(d);
}

// Gives the unnamed file `fd` the name `host` in the inbox; never replaces an entry.
int LinkUnnamed(int fd, const char* host) {
  if (linkat(fd, "", inbox.dir, host, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return -1;
  // Without the right to link by descriptor, the file's /proc entry names it.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, self, inbox.dir, host, AT_SYMLINK_FOLLOW);
}

// Names the saved record: the name asked for or the first free numbered one. Sets
// `given` to the name it got.
int NameRecord(int fd, const uint8_t* name, uint8_t* given) {
  char host[kHostNameSize];
  HostFileName(name, host, sizeof host);
  std::bitset<kMaxNumber + 1> taken;
  TakenNumbers(host, &taken);
  for (int number = 1; number <= kMaxNumber; ++number) {
    if (taken.test(number)) continue;
    NumberedName(name, number, given);
    HostFileName(given, host, sizeof host);
    if (LinkUnnamed(fd, host) == 0) return 0;
    if (errno != EEXIST) {
      const int result = ErrorFromErrno(errno, host);
      return result == kDosFileNotFound ? kDosPathNotFound : result;  // the inbox is gone
    }
  }
  return kDosAccessDenied;  // as DOS says of a full directory
}

void AppendLogLine(const uint8_t* fileName) {
  char line[2048];
  const size_t length = FormatInboxLogLine(static_cast<long long>(std::time(nullptr)), inbox.who, fileName, line,
                                           sizeof line);
  // Never through a link, never blocking on a pipe put there.
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = openat(inbox.dir, kInboxLogName, flags, 0666);
  struct stat st;
  int error = 0;
  if (fd < 0) {
    error = errno;
  } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else {
    ssize_t written = write(fd, line, length);
    if (written < 0) error = errno;
    else if (static_cast<size_t>(written) != length) error = ENOSPC;
  }
  if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
  if (error != 0)
    std::fprintf(stderr, "inbox: %s: %s; the line not written: %.*s", kInboxLogName,
                 error == EINVAL ? "not a regular file" : std::strerror(error), static_cast<int>(length), line);
}

// openat2 below the inbox: no absolute path, no "..", no link leading out. Where the
// kernel lacks it, links are not followed at all.
int OpenBeneath(const char* host, int flags) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, inbox.dir, host, &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
#endif
  return openat(inbox.dir, host, flags | O_CLOEXEC | O_NOFOLLOW);
}

int OpenError(int error, const char* host) {
  return error == EXDEV || error == ELOOP ? kDosPathNotFound : ErrorFromErrno(error, host);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A log line being built in a buffer of the caller's: pieces go in while they fit, with
// room kept for the LF and the zero; after the first that does not, nothing more.
struct LineBuilder {
  char* out;
  size_t size;
  size_t n;
  bool full;

  void Put(const char* bytes, size_t length) {
    if (full || n + length + 2 > size) {
      full = true;
      return;
    }
    std::memcpy(out + n, bytes, length);
    n += length;
  }
  void PutGlyphs(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      char utf8[4];
      Put(utf8, Cp437GlyphToUtf8(bytes[i], utf8));
    }
  }
  // UTF-8 text: its characters, the C0 controls and DEL as the code page's pictures,
  // anything else that could act on a terminal or is no UTF-8 as U+FFFD.
  void PutUtf8(const uint8_t* bytes, size_t length) {
    const char* p = reinterpret_cast<const char*>(bytes);
    const char* end = p + length;
    while (p < end) {
      const char* start = p;
      const uint32_t c = NextUtf8(&p, end);
      char utf8[4];
      if (c < 0x20 || c == 0x7F) Put(utf8, Cp437GlyphToUtf8(static_cast<uint8_t>(c), utf8));
      else if (c == 0xFFFD || !WellFormed(c, static_cast<size_t>(p - start)) || (c >= 0x80 && c < 0xA0))
        Put("\xEF\xBF\xBD", 3);  // also where NextUtf8 gave it for bytes that are no UTF-8
      else Put(start, static_cast<size_t>(p - start));
    }
  }
  // Whether a character read from `length` bytes was written in its shortest form and is
  // a Unicode scalar value.
  static bool WellFormed(uint32_t c, size_t length) {
    const size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    return length == shortest && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  }
  void PutName(const uint8_t* bytes, size_t length, bool utf8) {
    if (utf8) PutUtf8(bytes, length);
    else PutGlyphs(bytes, length);
  }
};

}  // namespace

int DosEnterInbox(const char* dir, const DoorIdentity& who) {
  InboxReset();
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The inbox must take unnamed files, or no save could succeed there.
  int probe = openat(fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe < 0) {
    int error = errno;
    close(fd);
    return error;
  }
  close(probe);
  inbox.active = true;
  inbox.dir = fd;
  inbox.who = who;
  inbox.who.aliasLength = std::min(who.aliasLength, kDoorNameSize);
  inbox.who.realNameLength = std::min(who.realNameLength, kDoorNameSize);
  inbox.who.addressLength = std::min(who.addressLength, kDoorAddressSize);
  return 0;
}

bool DosInDoorMode() { return inbox.active; }

size_t FormatInboxLogLine(long long unixTime, const DoorIdentity& who, const uint8_t* fileName, char* out,
                          size_t size) {
  if (size < 2) {
    if (size == 1) out[0] = '\0';
    return 0;
  }
  LineBuilder line{out, size, 0, false};
  char field[64];
  const time_t t = static_cast<time_t>(unixTime);
  struct tm utc;
  size_t length = 0;
  if (gmtime_r(&t, &utc) != nullptr && utc.tm_year >= -1900 && utc.tm_year <= 9999 - 1900)
    length = std::strftime(field, sizeof field, "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (length == 0) length = static_cast<size_t>(std::snprintf(field, sizeof field, "?"));
  line.Put(field, length);
  length = static_cast<size_t>(std::snprintf(field, sizeof field, "\t%d\t", who.node));
  line.Put(field, length);
  line.PutName(who.alias, std::min(who.aliasLength, kDoorNameSize), who.namesUtf8);
  line.Put("\t", 1);
  line.PutName(who.realName, std::min(who.realNameLength, kDoorNameSize), who.namesUtf8);
  line.Put("\t", 1);
  line.PutGlyphs(fileName, std::strlen(reinterpret_cast<const char*>(fileName)));
  line.Put("\t", 1);
  for (size_t i = 0; i < std::min(who.addressLength, kDoorAddressSize); ++i) {
    const char c = who.address[i];
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == ':';
    line.Put(plain ? &c : "?", 1);
  }
  out[line.n++] = '\n';
  out[line.n] = '\0';
  return line.n;
}

int InboxCreate(DosFile* file, const uint8_t* name) {
  const size_t length = std::strlen(reinterpret_cast<const char*>(name));
  if (length >= 256) return kDosPathNotFound;
  if (IsDotName(reinterpret_cast<const char*>(name))) return kDosAccessDenied;  // the directories themselves
  PendingSave* slot = nullptr;
  for (PendingSave& p : pending)
    if (!p.used && slot == nullptr) slot = &p;
  if (slot == nullptr) return kDosTooManyOpenFiles;
  int fd = openat(inbox.dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    int result = ErrorFromErrno(errno, "");
    return result == kDosFileNotFound ? kDosPathNotFound : result;  // the inbox is gone
  }
  slot->used = true;
  slot->fd = fd;
  std::memcpy(slot->name, name, length + 1);
  file->handle = fd;
  return 0;
}

bool InboxClose(DosFile* file, int* result) {
  PendingSave* save = nullptr;
  for (PendingSave& p : pending)
    if (p.used && p.fd == file->handle) save = &p;
  if (save == nullptr) return false;
  const int fd = save->fd;
  uint8_t given[kNameSize];
  // On the disk first: a name never stands for a record that is not all there.
  *result = fdatasync(fd) == 0 ? 0 : ErrorFromErrno(errno, "");
  if (*result == 0) {
    // One node at a time from the look at the names to the link, so that two saves
    // of one name in different cases both count as taken.
    while (flock(inbox.dir, LOCK_EX) != 0 && errno == EINTR) {
    }
    *result = NameRecord(fd, save->name, given);
    flock(inbox.dir, LOCK_UN);
  }
  close(fd);  // unnamed, the file goes with it
  save->used = false;
  file->handle = -1;
  if (*result == 0) AppendLogLine(given);
  return true;
}

int InboxOpen(DosFile* file, const uint8_t* name) {
  if (name[0] == 0) return kDosFileNotFound;
  for (const uint8_t* c = name; *c != 0; ++c)
    if (*c == '/' || *c == '\\' || *c == ':') return kDosPathNotFound;
  char host[kHostNameSize];
  HostFileName(name, host, sizeof host);
  const size_t length = std::strlen(host);
  if (IsDotName(host) || length > NAME_MAX) return kDosPathNotFound;
  // The name as typed, else an entry that matches it in any case.
  struct stat st;
  if (fstatat(inbox.dir, host, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    const int fd = openat(inbox.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* d = fd < 0 ? nullptr : fdopendir(fd)) {
      MatchIgnoringCase(d, host, length);
      closedir(d);
    } else if (fd >= 0) {
      close(fd);
    }
  }
  // Looked at before it is opened (a path descriptor opens nothing), then opened and
  // checked to be the same regular file.
  const int path = OpenBeneath(host, O_PATH);
  if (path < 0) return OpenError(errno, host);
  const bool stated = fstat(path, &st) == 0;
  close(path);
  if (!stated) return kDosAccessDenied;
  if (S_ISLNK(st.st_mode)) return kDosPathNotFound;  // a link, where links are not followed
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  struct stat log;
  if (fstatat(inbox.dir, kInboxLogName, &log, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, log)) return kDosAccessDenied;
  // Read-only, as outside door mode (dos_files.cpp).
  const int fd = OpenBeneath(host, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return OpenError(errno, host);
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(st, opened)) {
    close(fd);
    return kDosAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file->handle = fd;
  return 0;
}

void InboxReset() {
  for (PendingSave& p : pending) {
    if (p.used) close(p.fd);
    p.used = false;
  }
  if (inbox.dir >= 0) close(inbox.dir);
  inbox = {false, -1, {}};
}
