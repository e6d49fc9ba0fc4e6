/*
 * Host-side name rules shared by the plain DOS file services and door mode: a case fold limited to
 * ASCII letters, case-blind comparison of names, picking the directory entry that a name matches,
 * and turning a host errno into a DOS error number.
 */
#include "dos_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "dos_files.h"

namespace {


// Only 'a' to 'z' change, so bytes above 127 (UTF-8 sequences, code page 437 letters) must match
// exactly.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The test for c < 32 also covers 0, which strchr would otherwise find as the string's terminator.
bool RefusedInCreatedName(uint8_t c) { return c < 32 || std::strchr("\"*+,;<=>?[]|/\\:", c) != nullptr; }

bool StartsSameButCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (a[i] == '\0' || FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool SameButCase(const char* entry, const char* part, size_t length) {
  return StartsSameButCase(entry, part, length) && entry[length] == '\0';
}

bool MatchIgnoringCase(DIR* dir, char* part, size_t length) {
  char best[NAME_MAX + 1];
  bool found = false;
  while (const dirent* e = readdir(dir)) {
    // Of several matches the least in strcmp order wins, whatever order readdir gives: for
    // "ab.app" and "AB.APP", "AB.APP" is chosen.
    if (SameButCase(e->d_name, part, length) && (!found || std::strcmp(e->d_name, best) < 0)) {
      // A match is exactly `length` bytes long, so `length` + 1 also copies its terminator.
      std::memcpy(best, e->d_name, length + 1);
      found = true;
    }
  }
  if (found) std::memcpy(part, best, length);
  return found;
}

int ErrorFromErrno(int error, const char* hostName) {
  switch (error) {
    case ENOENT: {
      const char* slash = std::strrchr(hostName, '/');
      if (slash == nullptr) return kDosFileNotFound;
      char dir[kHostNameSize];
      size_t n = static_cast<size_t>(slash - hostName);
      // "/x" has its parent at the root, which always exists.
      if (n == 0) return kDosFileNotFound;  // under the root
      if (n >= sizeof dir) return kDosPathNotFound;
      std::memcpy(dir, hostName, n);
      dir[n] = '\0';
      struct stat st;
      // For "/inbox/sub/a.app", an existing directory "/inbox/sub" gives file not found, and a
      // missing one gives path not found.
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
