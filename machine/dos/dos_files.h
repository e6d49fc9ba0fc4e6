// DOS-style record files on the host file system. Names are code page 437 bytes, ending
// at the first zero byte; they reach the host in UTF-8. Every call returns 0 on success
// or the DOS error number: 2 file not found, 3 path not found, 4 too many open files
// (door mode), 5 access denied, 100 read past the end, 101 write that stored less than
// asked.
//
// The host is case-sensitive and separates directories with '/'; names behave as on DOS
// wherever that is safe:
// - '\' separates directories as '/' does.
// - A part of a path that does not exist exactly as given is looked up in its directory
//   without regard to the case of ASCII letters, as DOS folded names; other characters
//   must match byte for byte. Of several entries that match, the one spelt exactly as
//   given wins, then the first in byte order of the host names ("AB" before "Ab" before
//   "aB" before "ab").
// - DosOpen opens regular files only (through a symbolic link too). A directory, device,
//   pipe or socket is refused with 5 without being opened, so it is neither read nor
//   woken; a node swapped in after the check is opened without blocking or taking a
//   terminal and refused as well.
// - DosCreate makes a file in the current directory only: a name with a directory or
//   drive part ('/', '\', ':') or with a character DOS refuses in names (codes 1-31 and
//   " * + , ; < = > ? [ ] |) is refused with 3, and nothing is created. An existing file
//   whose name differs only in case is replaced under its own name, as on DOS, rather
//   than joined by a second file.
// Drive letters, device names (CON, NUL, ...) and 8.3 shortening have no meaning here:
// they are ordinary names.
//
// In door mode (dos_inbox.h) files live in the inbox: a save never replaces a file and
// never leaves half a record, and the viewer opens nothing outside the inbox.
#pragma once
#include <cstddef>
#include <cstdint>

struct DosFile {
  int handle;      // host descriptor; -1 when closed
  uint16_t recordSize;
};

constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosReadPastEnd = 100;
constexpr int kDosShortWrite = 101;

// Creates or truncates a file in the current directory for writing records of
// `recordSize` bytes.
int DosCreate(DosFile* file, const uint8_t* name, uint16_t recordSize);
// Opens an existing regular file for reading (the viewer): read-only, so a file the
// program may not write is still shown; a write to it is refused with 5.
int DosOpen(DosFile* file, const uint8_t* name, uint16_t recordSize);
int DosReadRecord(DosFile* file, void* record);
int DosWriteRecord(DosFile* file, const void* record);
int DosClose(DosFile* file);

// Leaves door mode (and drops its unfinished saves); part of the machine's reset.
void DosFilesReset();

// The file name as the host sees it: code page 437 turned into UTF-8. `out` gets at most
// `size` - 1 bytes and a terminating zero.
void HostFileName(const uint8_t* name, char* out, size_t size);
