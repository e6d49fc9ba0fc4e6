#include "dos_inbox.h"

#include <dirent.h>
#include <fcntl.h>
#ifdef __linux__
#include <linux/openat2.h>
#endif
#include <arpa/inet.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
// The door's own files in the inbox (hidden: no application, and the viewer opens none).
constexpr char kOwnPrefix[] = ".morva-";
constexpr char kLockName[] = ".morva-lock";
constexpr char kSavesName[] = ".morva-saves";
constexpr char kTemporaryPrefix[] = ".morva-save-";
// Of .morva-saves a save reads at most this much (today's saves of about 50,000 callers).
constexpr off_t kMaxSavesRead = 4 << 20;

struct Inbox {
  bool active;
  int dir;   // the inbox, opened for reading (listing)
  int lock;  // what nodes take turns on: the directory, or .morva-lock where saves are named
  bool named;  // no unnamed files here: a save goes through a temporary name
  DoorIdentity who;
  InboxCaps caps;
};

// A save between DosCreate and DosClose: its file, the name it asked for, and where
// the inbox takes no unnamed files, the file's temporary name.
struct PendingSave {
  bool used;
  int fd;
  uint8_t name[kNameSize];
  char temporary[48];  // "" for an unnamed file
};

Inbox inbox = {false, -1, -1, false, {}, {}};
PendingSave pending[kMaxPendingSaves];
InboxRefusal refused = InboxRefusal::None;

void LockInbox() {
  while (flock(inbox.lock, LOCK_EX) != 0 && errno == EINTR) {
  }
}
void UnlockInbox() { flock(inbox.lock, LOCK_UN); }

// How a file system without unnamed files refuses O_TMPFILE: EOPNOTSUPP (NFS, FUSE),
// EISDIR (kernels before 3.11, which read it as a directory).
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR; }

// A new hidden temporary file in the inbox, locked while it is in use; `name` gets its
// name. Under the inbox's lock, so that no node takes it for one left behind before
// the lock is on.
int CreateTemporary(char* name, size_t size) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(name, size, "%s%ld-%u", kTemporaryPrefix, static_cast<long>(getpid()), counter++);
    const int fd = openat(inbox.dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      flock(fd, LOCK_EX | LOCK_NB);  // where locks fail, nothing takes it for one left behind
      return fd;
    }
    if (errno != EEXIST) return -1;  // EEXIST: a process of that number on another host
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporaries of saves whose process is gone (killed): their lock went with
// it. Under the inbox's lock.
void RemoveLeftTemporaries() {
  const int fd = openat(inbox.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (d == nullptr) {
    if (fd >= 0) close(fd);
    return;
  }
  while (const dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) continue;
    const int t = openat(inbox.dir, e->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (t < 0) continue;
    struct stat st;
    if (fstat(t, &st) == 0 && S_ISREG(st.st_mode) && flock(t, LOCK_EX | LOCK_NB) == 0) unlinkat(inbox.dir, e->d_name, 0);
    close(t);
  }
  closedir(d);
}

// Ends a save's file: closed, and its temporary name (if any) removed.
void DropSaveFile(PendingSave* save) {
  close(save->fd);
  if (save->temporary[0] != '\0') unlinkat(inbox.dir, save->temporary, 0);
  save->temporary[0] = '\0';
  save->used = false;
}

// A caller's address as the log and the saves count write it: digits, letters, '.' and
// ':' (IPv4, IPv6); anything else a launcher passed on is '?'.
char AddressCharacter(char c) {
  const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == ':';
  return plain ? c : '?';
}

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

// Gives the save's file the name `host` in the inbox; never replaces an entry.
int LinkRecord(const PendingSave& save, const char* host) {
  if (save.temporary[0] != '\0') {
    if (linkat(inbox.dir, save.temporary, inbox.dir, host, 0) == 0) return 0;
    // Over NFS a link whose answer was lost is sent again and fails though it was made:
    // the temporary's count of links tells, as nothing else links it.
    const int error = errno;
    struct stat st;
    if (fstat(save.fd, &st) == 0 && st.st_nlink > 1) return 0;
    errno = error;
    return -1;
  }
  if (linkat(save.fd, "", inbox.dir, host, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return -1;
  // Without the right to link by descriptor, the file's /proc entry names it.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", save.fd);
  return linkat(AT_FDCWD, self, inbox.dir, host, AT_SYMLINK_FOLLOW);
}

// Names the saved record: the name asked for or the first free numbered one. Sets
// `given` to the name it got.
int NameRecord(const PendingSave& save, uint8_t* given) {
  const uint8_t* name = save.name;
  char host[kHostNameSize];
  HostFileName(name, host, sizeof host);
  std::bitset<kMaxNumber + 1> taken;
  TakenNumbers(host, &taken);
  for (int number = 1; number <= kMaxNumber; ++number) {
    if (taken.test(number)) continue;
    NumberedName(name, number, given);
    HostFileName(given, host, sizeof host);
    if (LinkRecord(save, host) == 0) return 0;
    if (errno != EEXIST) {
      const int result = ErrorFromErrno(errno, host);
      return result == kDosFileNotFound ? kDosPathNotFound : result;  // the inbox is gone
    }
  }
  return kDosAccessDenied;  // as DOS says of a full directory
}

// Today's date (UTC) as the saves file writes it, YYYY-MM-DD.
void Today(char* out, size_t size) {
  const time_t now = std::time(nullptr);
  struct tm utc;
  if (gmtime_r(&now, &utc) == nullptr || std::strftime(out, size, "%Y-%m-%d", &utc) == 0) std::snprintf(out, size, "?");
}

// .morva-saves: a line "DAY KEY" for each save of the day from a caller with an
// address. Opened for reading and appending; -1 (told on standard error) when it cannot
// be, and the cap then holds no one back.
int OpenSaves() {
  const int fd = openat(inbox.dir, kSavesName, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  std::fprintf(stderr, "inbox: %s: %s; the saves per address not counted\n", kSavesName,
               fd < 0 ? std::strerror(errno) : "not a regular file");
  if (fd >= 0) close(fd);
  return -1;
}

// The lines of `fd` equal to `line` (with its LF); `stale` set when the file's first line
// is of a day before `day`, so that the file is of an earlier day and counts nothing.
int CountLines(int fd, const char* line, const char* day, bool* stale) {
  const size_t length = std::strlen(line), dayLength = std::strlen(day);
  char buffer[8192];
  size_t held = 0;
  off_t at = 0;
  int count = 0;
  bool first = true;
  *stale = false;
  for (;;) {
    const ssize_t got = at < kMaxSavesRead ? pread(fd, buffer + held, sizeof buffer - held, at) : 0;
    if (got <= 0) break;
    at += got;
    held += static_cast<size_t>(got);
    size_t start = 0;
    for (size_t i = 0; i < held; ++i) {
      if (buffer[i] != '\n') continue;
      const size_t n = i + 1 - start;
      if (first && (n < dayLength || std::memcmp(buffer + start, day, dayLength) < 0)) {
        *stale = true;
        return 0;
      }
      first = false;
      if (n == length && std::memcmp(buffer + start, line, length) == 0) ++count;
      start = i + 1;
    }
    // A line longer than the buffer is none of ours: dropped.
    held = start == 0 && held == sizeof buffer ? 0 : held - start;
    std::memmove(buffer, buffer + (held == 0 ? 0 : start), held);
  }
  return count;
}

// The applications the inbox holds: its regular files but the log and hidden ones.
int ApplicationsHeld() {
  const int fd = openat(inbox.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (d == nullptr) {
    if (fd >= 0) close(fd);
    return 0;
  }
  int count = 0;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' || std::strcmp(e->d_name, kInboxLogName) == 0) continue;
    bool regular = e->d_type == DT_REG;
    struct stat st;
    if (e->d_type == DT_UNKNOWN) regular = fstatat(inbox.dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (regular) ++count;
  }
  closedir(d);
  return count;
}

bool BelowFreeFloor() {
  struct statvfs v;
  if (fstatvfs(inbox.dir, &v) != 0) return false;  // unknown: no floor to hold
  const unsigned long long free = static_cast<unsigned long long>(v.f_bavail) * v.f_frsize;
  return free < static_cast<unsigned long long>(inbox.caps.minFreeBytes);
}

// Under the inbox's lock, the record complete: the cap this save would break, if any.
// `savesFd` and `savesLine` are for counting the save when it is made (-1 and "" when
// the cap is off or the caller has no address).
InboxRefusal CapThatRefuses(int* savesFd, char* savesLine, size_t size, bool* stale) {
  *savesFd = -1;
  savesLine[0] = '\0';
  char key[kDoorAddressSize];
  SavesKey(inbox.who, key);
  if (inbox.caps.savesPerAddress > 0 && key[0] != '\0') {
    char day[16];
    Today(day, sizeof day);
    std::snprintf(savesLine, size, "%s %s\n", day, key);
    *savesFd = OpenSaves();
    if (*savesFd >= 0 && CountLines(*savesFd, savesLine, day, stale) >= inbox.caps.savesPerAddress)
      return InboxRefusal::SavesPerAddress;
  }
  if (inbox.caps.maxApplications > 0 && ApplicationsHeld() >= inbox.caps.maxApplications)
    return InboxRefusal::MaxApplications;
  if (inbox.caps.minFreeBytes > 0 && BelowFreeFloor()) return InboxRefusal::MinFree;
  return InboxRefusal::None;
}

// Counts a save made: today's file starts afresh on a new day.
void CountSave(int savesFd, const char* savesLine, bool stale) {
  if (savesFd < 0) return;
  const size_t length = std::strlen(savesLine);
  if ((stale && ftruncate(savesFd, 0) != 0) || write(savesFd, savesLine, length) != static_cast<ssize_t>(length))
    std::fprintf(stderr, "inbox: %s: %s; a save not counted\n", kSavesName, std::strerror(errno));
}

const char* RefusalField(InboxRefusal refusal) {
  switch (refusal) {
    case InboxRefusal::SavesPerAddress: return "refused:saves-per-address";
    case InboxRefusal::MaxApplications: return "refused:max-applications";
    case InboxRefusal::MinFree: return "refused:min-free-mb";
    case InboxRefusal::None: break;
  }
  return nullptr;
}

// Whether a refusal is the first of its cap for the caller's address today, and so
// logged: a stranger saving again and again past a cap would otherwise grow the log
// without end (a line "DAY KEY FIELD" in .morva-saves marks it). Each refusal of a
// caller without an address (a BBS's) is logged. Under the inbox's lock.
bool FirstRefusalToday(InboxRefusal refusal) {
  char key[kDoorAddressSize];
  SavesKey(inbox.who, key);
  if (key[0] == '\0') return true;
  const int fd = OpenSaves();
  if (fd < 0) return true;
  char day[16], line[kDoorAddressSize + 64];
  Today(day, sizeof day);
  std::snprintf(line, sizeof line, "%s %s %s\n", day, key, RefusalField(refusal));
  bool stale = false;
  const bool first = CountLines(fd, line, day, &stale) == 0;
  if (first) CountSave(fd, line, stale);
  close(fd);
  return first;
}

void AppendLogLine(const uint8_t* fileName, InboxRefusal refusal) {
  char line[2048];
  const size_t length = FormatInboxLogLine(static_cast<long long>(std::time(nullptr)), inbox.who, fileName, line,
                                           sizeof line, RefusalField(refusal));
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

int DosEnterInbox(const char* dir, const DoorIdentity& who, const InboxCaps& caps) {
  InboxReset();
  refused = InboxRefusal::None;
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  inbox.dir = fd;
  inbox.lock = fd;
  // The inbox must take unnamed files, or temporary ones, or no save could succeed there.
  int probe = openat(fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  int error = probe < 0 ? errno : 0;
  if (probe < 0 && NoUnnamedFiles(error)) {
    inbox.named = true;
    inbox.lock = openat(fd, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat st;
    error = inbox.lock < 0 ? errno : fstat(inbox.lock, &st) != 0 || !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (error == 0) {
      char name[48];
      LockInbox();
      RemoveLeftTemporaries();
      probe = CreateTemporary(name, sizeof name);
      error = probe < 0 ? errno : 0;
      if (probe >= 0) unlinkat(fd, name, 0);
      UnlockInbox();
    }
  }
  if (error != 0) {
    InboxReset();
    return error;
  }
  close(probe);
  inbox.active = true;
  inbox.caps = caps;
  inbox.who = who;
  inbox.who.aliasLength = std::min(who.aliasLength, kDoorNameSize);
  inbox.who.realNameLength = std::min(who.realNameLength, kDoorNameSize);
  inbox.who.addressLength = std::min(who.addressLength, kDoorAddressSize);
  return 0;
}

bool DosInDoorMode() { return inbox.active; }

InboxRefusal InboxRefused() { return refused; }

void SavesKey(const DoorIdentity& who, char* out) {
  const size_t length = std::min(who.addressLength, kDoorAddressSize - 1);
  for (size_t i = 0; i < length; ++i) {
    out[i] = AddressCharacter(who.address[i]);
  }
  out[length] = '\0';
  in6_addr a;
  if (std::strchr(out, ':') == nullptr || inet_pton(AF_INET6, out, &a) != 1) return;
  std::memset(a.s6_addr + 8, 0, 8);
  char text[INET6_ADDRSTRLEN];
  if (inet_ntop(AF_INET6, &a, text, sizeof text) != nullptr) std::snprintf(out, kDoorAddressSize, "%s/64", text);
}

size_t FormatInboxLogLine(long long unixTime, const DoorIdentity& who, const uint8_t* fileName, char* out,
                          size_t size, const char* refusal) {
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
    const char c = AddressCharacter(who.address[i]);
    line.Put(&c, 1);
  }
  if (refusal != nullptr) {
    line.Put("\t", 1);
    line.Put(refusal, std::strlen(refusal));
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
  slot->temporary[0] = '\0';
  int fd = -1;
  if (!inbox.named) {
    fd = openat(inbox.dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  } else {
    LockInbox();
    fd = CreateTemporary(slot->temporary, sizeof slot->temporary);
    UnlockInbox();
  }
  if (fd < 0) {
    slot->temporary[0] = '\0';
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
  uint8_t given[kNameSize];
  InboxRefusal refusal = InboxRefusal::None;
  bool logRefusal = false;
  // On the disk first: a name never stands for a record that is not all there.
  *result = fdatasync(save->fd) == 0 ? 0 : ErrorFromErrno(errno, "");
  if (*result == 0) {
    // One node at a time from the caps and the look at the names to the link, so that
    // two saves of one name in different cases both count as taken, and two saves
    // never pass a cap together.
    LockInbox();
    int savesFd = -1;
    char savesLine[kDoorAddressSize + 24];
    bool stale = false;
    refusal = CapThatRefuses(&savesFd, savesLine, sizeof savesLine, &stale);
    if (refusal != InboxRefusal::None) {
      *result = refusal == InboxRefusal::MinFree ? kDosShortWrite : kDosAccessDenied;
      if (savesFd >= 0) close(savesFd);
      savesFd = -1;
      logRefusal = FirstRefusalToday(refusal);
    } else {
      *result = NameRecord(*save, given);
      if (*result == 0) CountSave(savesFd, savesLine, stale);
    }
    if (savesFd >= 0) close(savesFd);
    DropSaveFile(save);  // an unnamed file goes with its descriptor, a temporary by its name
    UnlockInbox();
  } else {
    DropSaveFile(save);
  }
  file->handle = -1;
  if (refusal != InboxRefusal::None) {
    refused = refusal;
    if (logRefusal) AppendLogLine(save->name, refusal);
  } else if (*result == 0) {
    AppendLogLine(given, InboxRefusal::None);
  }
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
  // Nor are the door's own files, by their name or a link to the counted saves.
  if (StartsSameButCase(host, kOwnPrefix, sizeof kOwnPrefix - 1)) return kDosAccessDenied;
  if (fstatat(inbox.dir, kSavesName, &log, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, log)) return kDosAccessDenied;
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
    if (p.used) DropSaveFile(&p);
    p.used = false;
  }
  if (inbox.lock >= 0 && inbox.lock != inbox.dir) close(inbox.lock);
  if (inbox.dir >= 0) close(inbox.dir);
  inbox = {false, -1, -1, false, {}, {}};
}
