// The door without a BBS: `morvadoor --caller KIND`, the caller on the process's own
// standard input and output, as OpenSSH's ForceCommand, inetd or systemd's Accept=yes
// hand them over:
//   stdio   a terminal on fd 0 and 1 (ssh with a terminal, a local console); a session
//           without one is refused with a line. Without --charset the terminal's answer
//           decides: code page 437 for a BBS terminal program, else UTF-8
//   telnet  a socket on fd 0, telnet on it as with a BBS
//   rlogin  a socket on fd 0: the rlogin opening first (rlogin_handshake.h), then the
//           bytes as they are, at 80x25; the opening's speed counts as a drop file's
//           rate, its terminal type as a telnet client's
// The caller's address comes from the socket, or from sshd's SSH_CONNECTION (or
// SSH_CLIENT); the node is the lowest free one of the inbox's lock files (node_lock.h).
#pragma once
#include <cstdint>
#include <string>

#include "door_options.h"
#include "dos_inbox.h"

class DoorConnection;

// The launcher's own statuses in this form (door_status.h has those of both forms).
// All `--nodes` lines are taken: the caller was told so.
constexpr int kDoorAllBusyStatus = 69;
// `--per-address` callers from the caller's address are on already: the caller was told.
constexpr int kDoorAddressBusyStatus = 68;
// The rlogin opening was malformed, late, or the caller left during it: nothing sent.
constexpr int kDoorHandshakeStatus = 67;
// How long a stranger has for the rlogin opening.
constexpr int kRloginHandshakeMilliseconds = 30'000;

constexpr char kDoorBusyLine[] = "All lines are busy; please call again later.";
constexpr char kDoorNeedsTerminalLine[] = "This door needs a terminal: call with ssh -t (or a terminal of your own).";

// The caller's address on socket `fd` (IPv4 in dotted form also when mapped into IPv6),
// or "" when it is no Internet socket.
std::string PeerAddress(int fd);
// The client's address in an SSH_CONNECTION or SSH_CLIENT value ("ADDRESS PORT ..."):
// "" when it does not look like an address (only hex digits, '.' and ':', at most 45).
std::string AddressFromSshVariable(const char* value);

// With the current directory the inbox: chooses the connection, refuses a session that
// cannot be one, reads the rlogin opening, takes a node and fills `who`. Returns -1 to
// go on with the program, else the status to end with (the caller already told).
int StartCaller(const DoorOptions& options, DoorConnection* connection, DoorIdentity* who);
