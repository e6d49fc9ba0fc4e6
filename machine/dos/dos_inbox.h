// Door mode of the DOS file services: the program runs for a caller of a BBS, and its
// files live in one directory, the inbox. Callers type everything and several nodes run
// at once, so in door mode (DosCreate, DosClose and DosOpen of dos_files.h keep their
// calls and their DOS error numbers):
//
// Saving never replaces an application and never leaves half of one:
// - DosCreate makes an unnamed file in the inbox (O_TMPFILE); the record is written
//   into it. Only a DosClose with every write done gives it a name, and that name was
//   free: a name that is taken by any entry in any case of its ASCII letters (the case
//   rule of dos_files.h) gets "-2" before its extension, or "-3", and so on up to
//   "-9999" ("AB-art.APP", "AB-art-2.APP", ...; the number goes at the end of a name
//   without a '.', or whose only '.' starts it). The record inside is the program's own.
//   Nodes of one inbox take the names one at a time (the inbox's lock, below), and
//   the link never replaces an entry, so two nodes saving one name keep both.
// - A failure at any step (a write, the flush to the disk, the link) leaves no file
//   under any name and nothing temporary: the unnamed file goes with its descriptor, as
//   it does when the process is killed. A name with a directory or drive part or with a
//   character DOS refuses is refused with 3 as outside door mode, "." and ".." with 5.
// - Nodes of one inbox take turns through a lock (flock) on the inbox directory; on a
//   file system without unnamed files (below), where nodes may be on different hosts,
//   through a lock on the inbox's file .morva-lock instead (a file opened for writing,
//   since NFS locks a directory only on its own host and grants a shared file's
//   exclusive lock only to a writer).
// - On a file system without unnamed files (NFS, some FUSE ones refuse O_TMPFILE with
//   EOPNOTSUPP or EISDIR) the record goes into a hidden temporary file of its own,
//   .morva-save-*, held locked while its save lasts; the name is then given with link(2),
//   which never replaces an entry there either, and the temporary is removed whether the
//   save succeeds, fails or is refused. One that a killed node left behind (its lock
//   gone with the process) is removed by the next node that enters the inbox.
// - Caps (InboxCaps; each 0 when off), checked when the record is complete, under the
//   inbox's lock, so that nodes saving at once never pass one together: saves per
//   caller's address per UTC day (an IPv6 address counts by its /64, what one
//   subscriber gets; counted in the inbox's file .morva-saves, today's only), the
//   applications the inbox holds (its regular files, without the log and hidden files),
//   and the bytes that must stay free on its file system. A save past a cap fails as
//   the full directory of DOS does (5), or for the free space as a full disk does
//   (101): nothing named, nothing temporary left; the log gets a line of the refusal
//   (below; of a caller with an address only the first refusal by each cap each day,
//   so that a stranger saving again and again cannot grow the log without end) and
//   InboxRefused tells which cap, for the line the caller gets.
// - After the link, one line goes to the inbox's applications.log (created when
//   missing; never through a symbolic link), in one write with O_APPEND so that lines of
//   several nodes never mix:
//       TIME<TAB>NODE<TAB>ALIAS<TAB>REAL NAME<TAB>FILE<TAB>ADDRESS<LF>
//   TIME in ISO 8601 UTC (2025-06-01T12:00:00Z), NODE in decimal, ADDRESS the caller's
//   network address where the door knows it (else empty; its bytes other than the
//   digits, letters, '.' and ':' become '?'), ALIAS and REAL NAME
//   the drop file's bytes and FILE the name the record got, all turned from code page
//   437 into UTF-8 with the bytes 0-31 and 127 as the pictures the screen shows for
//   them (0 as a space): no tab, line break or terminal control can come from a name.
//   A node whose BBS writes names in UTF-8 says so (namesUtf8): its names keep their
//   characters, the controls 0-31 and 127 become the same pictures, and what is no
//   UTF-8 (a malformed or overlong sequence, a surrogate) and the controls 128-159
//   become U+FFFD.
//   A save refused by a cap is logged as one with a seventh field naming the option
//   that refused it (refused:saves-per-address, refused:max-applications,
//   refused:min-free-mb), FILE the name the program asked for; a saved one has six.
//   The application is saved even when the log cannot be written: the failure is told
//   on standard error (for the system's log, never the caller), and DosClose succeeds.
//
// Viewing opens only files in the inbox: DosOpen refuses with 3, before anything is
// opened, a name with a directory or drive part ('/', '\', ':'), "." and "..", and a
// symbolic link whose target leaves the inbox (an absolute target counts as leaving);
// a link within it is followed. Letters match in any case as in dos_files.h; only
// regular files are opened (else 5). The log is not an application: opening it, by any
// name or link, is refused with 5, and so are the door's own hidden files (.morva-*).
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes of a name the inbox keeps (longer ones are cut).
constexpr size_t kDoorNameSize = 80;
// Bytes of a caller's address (an IPv6 address in text is at most 45).
constexpr size_t kDoorAddressSize = 64;

// The caller as the BBS's drop file names them: bytes, not text.
struct DoorIdentity {
  int node;
  uint8_t alias[kDoorNameSize];
  size_t aliasLength;
  uint8_t realName[kDoorNameSize];
  size_t realNameLength;
  bool namesUtf8;  // the names are UTF-8, not code page 437
  char address[kDoorAddressSize];  // where the caller connects from; empty if unknown
  size_t addressLength;
};

constexpr char kInboxLogName[] = "applications.log";

// Limits on what strangers can put in the inbox; 0 turns one off.
struct InboxCaps {
  int savesPerAddress;    // per caller's address per UTC day (callers without an address: none)
  int maxApplications;    // applications the inbox holds
  long long minFreeBytes;  // free bytes that must stay on the inbox's file system
};

// The cap that refused the last save in door mode, if any.
enum class InboxRefusal { None, SavesPerAddress, MaxApplications, MinFree };
InboxRefusal InboxRefused();

// Enters door mode with `dir` as the inbox, under `caps`. Returns 0, or the errno of
// why the directory cannot be the inbox (it must be a directory in which this process
// can make its lock file and unnamed or temporary files). The DOS files' reset
// (DosFilesReset, part of ResetMachine) leaves door mode, so a door enters it after the
// machine's reset, before the program's entry.
int DosEnterInbox(const char* dir, const DoorIdentity& who, const InboxCaps& caps = {});
bool DosInDoorMode();

// The log line for a save, without I/O: the rules above. `out` gets at most `size` - 1
// bytes and a terminating zero (a line that would not fit is cut and still ends in LF);
// returns the length.
// `refusal` is the seventh field of a refused save (nullptr for a saved one).
size_t FormatInboxLogLine(long long unixTime, const DoorIdentity& who, const uint8_t* fileName, char* out,
                          size_t size, const char* refusal = nullptr);
// The day's key of a caller's address for the per-address cap, into `out` (at least
// kDoorAddressSize bytes): the address as the log writes it, an IPv6 one cut to its /64
// ("2001:db8:1:2::/64"); "" for none.
void SavesKey(const DoorIdentity& who, char* out);

// For the DOS file services (dos_files.cpp), in door mode: a create (the name checked
// for refused characters), an open, and a close, which is false when `file` is no
// save in the inbox and otherwise gives the DOS result. InboxReset leaves door mode and
// drops unfinished saves.
struct DosFile;
int InboxCreate(DosFile* file, const uint8_t* name);
int InboxOpen(DosFile* file, const uint8_t* name);
bool InboxClose(DosFile* file, int* result);
void InboxReset();
