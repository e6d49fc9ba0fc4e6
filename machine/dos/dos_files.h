// DOS-style record files on the host file system. Names are code page 437 bytes, ending
// at the first zero byte; they reach the host in UTF-8. Every call returns 0 on success
// or the DOS error number: 2 file not found, 3 path not found, 5 access denied,
// 100 read past the end, 101 write that stored less than asked.
#pragma once
#include <cstddef>
#include <cstdint>

struct DosFile {
  int handle;      // host descriptor; -1 when closed
  uint16_t recordSize;
};

constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosAccessDenied = 5;
constexpr int kDosReadPastEnd = 100;
constexpr int kDosShortWrite = 101;

// Creates or truncates a file for writing records of `recordSize` bytes.
int DosCreate(DosFile* file, const uint8_t* name, uint16_t recordSize);
// Opens an existing file for reading and writing.
int DosOpen(DosFile* file, const uint8_t* name, uint16_t recordSize);
int DosReadRecord(DosFile* file, void* record);
int DosWriteRecord(DosFile* file, const void* record);
int DosClose(DosFile* file);

// The file name as the host sees it: code page 437 turned into UTF-8. `out` gets at most
// `size` - 1 bytes and a terminating zero.
void HostFileName(const uint8_t* name, char* out, size_t size);
