// The exit statuses of the door launcher (morvadoor), as a BBS's log or a test reads
// them. A program that ends by itself exits with its own status (0, a runtime error's
// number: 2-5 and 100-101 for files; 255 after Ctrl+C, which is the PC's Ctrl+Break);
// the launcher's own outcomes are in the sysexits range (64-78), which no program
// status uses, so a log tells them apart. kDoorStatuses lists them all for --help and
// the documentation.
#pragma once

// A usage error (the command line): said in one line on standard error, nothing sent
// to the caller.
constexpr int kDoorUsageStatus = 64;      // EX_USAGE
// The drop file is missing, unreadable or malformed: said on standard error with the
// file and line, nothing sent to the caller.
constexpr int kDoorDropFileStatus = 65;   // EX_DATAERR
// The terminal frontend could not start on the connection (the tty's modes cannot be
// set): said on standard error.
constexpr int kDoorNoTerminalStatus = 71; // EX_OSERR
// The inbox cannot be one (missing, not writable, taking neither unnamed files nor
// temporary ones, or gone during the session): said on standard error.
constexpr int kDoorInboxStatus = 73;      // EX_CANTCREAT
// The link to the caller was lost (end of input, a failed write, a hang-up, a caller
// flooding requests without reading the answers).
constexpr int kDoorLinkLostStatus = 74;   // EX_IOERR
// The caller typed no key for the idle limit (--idle).
constexpr int kDoorIdleStatus = 75;       // EX_TEMPFAIL
// The time the drop file left the caller is used up (or was none to begin with).
constexpr int kDoorTimeUpStatus = 76;     // EX_PROTOCOL

// Every status the launcher exits with, in order, with its meaning for a sysop.
struct DoorStatusLine {
  const char* status;
  const char* meaning;
};
extern const DoorStatusLine kDoorStatuses[];
extern const int kDoorStatusCount;
