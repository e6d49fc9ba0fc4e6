// The drop file a BBS writes for a door: who the caller is, how they are connected, how
// long they may stay. Four layouts, told apart by the file's base name in any case:
//
//   DOOR32.SYS     1 comm type (0 local, 1 serial, 2 telnet), 2 handle, 3 rate, 6 real name,
//                  7 alias, 9 minutes left, 10 emulation (0 ASCII, 1-4 ANSI and more),
//                  11 node
//   DOOR.SYS       1 COMn: (COM0: local), 2 rate, 4 node, 10 name, 18 seconds left, 20 GR (ANSI),
//                  NG or 7E (none), RIP (ANSI), 21 screen lines (optional), 36 alias
//                  (optional: without it the alias is the name)
//   DORINFOn.DEF   1 BBS name, 4 COMn (COM0 local), 5 rate ("19200" or "19200 BAUD,N,8,1"),
//                  7-8 first and last name (the one
//                  name the file has: alias and real name alike), 10 graphics (0 none,
//                  1-3 ANSI), 12 minutes left; the node is the digit n (1-9)
//   CHAIN.TXT      2 alias, 3 real name, 10 screen lines, 14 ANSI (1) or not (0),
//                  16 seconds left (a fraction is dropped), 22 BBS name (optional); it
//                  names no node (0)
//
// Lines end in CR LF or LF (or at the end of the file); lines past those read are
// ignored, as are the lines between. Numbers may have blanks around them; names keep
// their bytes (code page 437 from most BBS software) but for blanks at their end. Names
// are the BBS's bytes and nothing more: never a path or a command.
//
// Rules for what BBS software gets wrong:
// - Time left: a minutes field above 1440 (more than a day) is seconds written where
//   minutes are meant, and is taken as seconds. Whatever the field, the time left is at
//   most a day (86,400 seconds).
// - Handle (DOOR32.SYS): -1 means none; the caller is then on standard input and output.
//   Whether a handle really is a socket is the connection's business (socket_handle.h).
// - Screen lines: 0, or anything outside 10-255, counts as not given.
// - Rate (bits a second): digits at the start of the line, anything after them ignored;
//   a line without them, 0, or a rate above kMaxBitsPerSecond counts as not given (the
//   door does not rely on it: it only chooses how much to draw).
// - A field the door relies on (comm type, handle, node, time, emulation) that is not a
//   number, or out of its range, makes the file malformed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos_inbox.h"

enum class DropFileFormat { Door32Sys, DoorSys, DorInfoDef, ChainTxt };

enum class DoorComm {
  Local,   // standard input and output
  Serial,  // a serial port number: on this host also standard input and output
  Telnet,  // a socket handle (DOOR32.SYS only)
};

struct DropFile {
  DropFileFormat format = DropFileFormat::Door32Sys;
  DoorComm comm = DoorComm::Local;
  int handle = -1;         // DOOR32.SYS line 2; -1 when none
  std::string alias;       // bytes as the BBS wrote them
  std::string realName;
  int node = 0;            // 0 when the file names none
  int secondsLeft = 0;     // 0 to kMaxSecondsLeft
  bool ansi = false;
  int screenLines = 0;     // 0 when not given
  int bitsPerSecond = 0;   // the caller's rate; 0 when not given (or local)
  std::string bbsName;     // DORINFOn.DEF and CHAIN.TXT; empty otherwise
};

constexpr int kMaxSecondsLeft = 24 * 60 * 60;
constexpr int kMaxMinutesLeft = 24 * 60;  // above it a minutes field holds seconds
constexpr size_t kMaxDropFileSize = 64 * 1024;
constexpr long long kMaxBitsPerSecond = 1'000'000'000;

// The layout a file name stands for (the part after the last '/', any case). False for
// any other name. `node` gets the digit of DORINFOn.DEF, 0 for the others.
bool DropFileFormatFromName(const std::string& path, DropFileFormat* format, int* node);

// Reads a drop file's bytes. On failure returns false with `error` set to
// "NAME:LINE: what is wrong", NAME being `path` as given.
bool ParseDropFile(const std::string& path, const uint8_t* data, size_t size, DropFile* out, std::string* error);

// Opens and reads the file at `path` (a regular file of at most kMaxDropFileSize bytes)
// and parses it. A file that cannot be read gives "NAME: what is wrong".
bool ReadDropFile(const std::string& path, DropFile* out, std::string* error);

// The caller as the inbox logs them: the names cut to what DoorIdentity holds.
DoorIdentity IdentityFromDropFile(const DropFile& drop);
