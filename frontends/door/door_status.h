// The exit statuses of the door launcher (morvadoor), as a BBS or a test reads them.
// A program that ends by itself exits with its own status; these are the launcher's.
#pragma once

// A usage error, a missing or malformed drop file, an inbox that cannot be one: said in
// one line on standard error, nothing sent to the caller.
constexpr int kDoorUsageStatus = 2;
// The caller typed no key for the idle limit (--idle).
constexpr int kDoorIdleStatus = 75;
// The time the drop file left the caller is used up (or was none to begin with).
constexpr int kDoorTimeUpStatus = 76;
// The link to the caller was lost (end of input, a failed write, a hangup): the same
// status as the terminal frontend's on a lost link.
constexpr int kDoorLinkLostStatus = 129;
// The terminal frontend could not start on the connection (the tty's modes cannot be
// set): said on standard error.
constexpr int kDoorNoTerminalStatus = 1;
