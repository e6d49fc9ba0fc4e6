// How the DOS file services take names on the host, shared by the plain services
// (dos_files.cpp) and door mode (dos_inbox.cpp).
#pragma once
#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Room for any name on the host, with a directory part and the number a taken name
// gets: 255 code page 437 characters take at most 765 bytes of UTF-8.
constexpr size_t kHostNameSize = 4096;

// The characters DOS does not take in a file name, and those that would make a name
// reach another directory or drive.
bool RefusedInCreatedName(uint8_t c);

// Whether the directory entry `entry` is the `length` bytes at `part` but for the case
// of ASCII letters. Bytes of UTF-8 sequences are all above 127 and must be equal.
bool SameButCase(const char* entry, const char* part, size_t length);
// Whether the first `length` bytes at `a` and `b` differ at most in the case of ASCII
// letters (neither may end before).
bool StartsSameButCase(const char* a, const char* b, size_t length);

// Whether `text` is all of `word` but for the case of ASCII letters (a drop file's
// keywords and names, a door's program name).
inline bool SameTextButCase(const std::string& text, const char* word) {
  return text.size() == std::strlen(word) && SameButCase(text.c_str(), word, text.size());
}

// Writes over the `length` bytes at `part` the name of the entry of `dir` that matches
// them but for case, the first in byte order when several do. False when none does.
// Reads the directory from where it stands; the caller closes it.
bool MatchIgnoringCase(DIR* dir, char* part, size_t length);

// The DOS error for a host errno. A missing name in `hostName` is "path not found" when a
// directory before it is missing, "file not found" when only the last part is.
int ErrorFromErrno(int error, const char* hostName);
