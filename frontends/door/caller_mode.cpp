#include "caller_mode.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door_link.h"
#include "door_status.h"
#include "node_lock.h"
#include "rlogin_handshake.h"
#include "socket_handle.h"

namespace {

void CopyName(const std::string& name, uint8_t* out, size_t* length) {
  *length = std::min(name.size(), kDoorNameSize);
  std::memcpy(out, name.data(), *length);
}

}  // namespace

std::string PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "";
  char text[INET6_ADDRSTRLEN] = "";
  if (peer.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
  } else if (peer.ss_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a)) inet_ntop(AF_INET, a.s6_addr + 12, text, sizeof text);
    else inet_ntop(AF_INET6, &a, text, sizeof text);
  }
  return text;
}

std::string AddressFromSshVariable(const char* value) {
  if (value == nullptr) return "";
  std::string address;
  for (const char* c = value; *c != '\0' && *c != ' '; ++c) {
    const bool hex = (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F');
    if (!hex && *c != '.' && *c != ':') return "";
    if (address.size() == INET6_ADDRSTRLEN - 1) return "";
    address.push_back(*c);
  }
  return address;
}

int StartCaller(const DoorOptions& options, DoorConnection* connection, DoorIdentity* who) {
  *who = DoorIdentity{};
  who->namesUtf8 = options.utf8;
  std::string address;
  if (options.caller == DoorCaller::Stdio) {
    connection->Choose(DropFile{}, options.utf8);
    // Most callers by ssh are in a UTF-8 terminal, a BBS terminal program says what it
    // is when asked; the locale sshd hands over is the server's or the client's guess.
    if (!options.charsetGiven) connection->link().utf8 = kLinkUtf8UnlessBbsTerminal;
    KeepStandardErrorFromCaller(1);
    if (!isatty(0) || !isatty(1)) {
      // Under sshd without a terminal standard error is the caller's too: the one line
      // is all they get, and the status tells the rest.
      connection->SayLine(kDoorNeedsTerminalLine, false);
      return kDoorNoTerminalStatus;
    }
    address = AddressFromSshVariable(std::getenv("SSH_CONNECTION"));
    if (address.empty()) address = AddressFromSshVariable(std::getenv("SSH_CLIENT"));
  } else {
    if (!IsStreamSocket(0)) {
      std::fprintf(stderr, "morvadoor: --caller %s needs a connected socket on standard input\n",
                   options.caller == DoorCaller::Telnet ? "telnet" : "rlogin");
      return kDoorUsageStatus;
    }
    connection->ChooseSocket(0, options.caller == DoorCaller::Telnet, options.utf8);
    KeepStandardErrorFromCaller(0);
    address = PeerAddress(0);
    if (options.caller == DoorCaller::Rlogin) {
      RloginHandshake opening;
      std::string error;
      if (!ReadRloginHandshake(0, kRloginHandshakeMilliseconds, &opening, &error)) {
        std::fprintf(stderr, "morvadoor: %s (from %s)\n", error.c_str(), address.c_str());
        return kDoorHandshakeStatus;
      }
      CopyName(opening.caller, who->alias, &who->aliasLength);
      // What a drop file's rate and a telnet client's type decide, the opening tells here:
      // the text tier below 19,200 bit/s, the key sequences by the terminal's name.
      connection->link().bitsPerSecond = opening.speed;
      connection->link().terminalType = opening.terminalType;
    }
  }
  who->addressLength = std::min(address.size(), kDoorAddressSize);
  std::memcpy(who->address, address.data(), who->addressLength);

  const int inbox = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  NodeLock node;
  std::string error;
  const NodeGrant grant = inbox < 0 ? NodeGrant::Failed
                                    : TakeNode(inbox, options.nodes, options.perAddress, address, &node, &error);
  if (inbox >= 0) close(inbox);
  if (grant == NodeGrant::Failed) {
    std::fprintf(stderr, "morvadoor: %s\n", inbox < 0 ? "the inbox cannot be opened" : error.c_str());
    return kDoorInboxStatus;
  }
  if (grant != NodeGrant::Granted) {
    std::fprintf(stderr, "morvadoor: %s, a caller from %s turned away\n",
                 grant == NodeGrant::AllBusy ? "all nodes taken" : "the address has its callers on", address.c_str());
    connection->SayLine(kDoorBusyLine, false);
    return grant == NodeGrant::AllBusy ? kDoorAllBusyStatus : kDoorAddressBusyStatus;
  }
  // The node's lock file stays open (and locked) until the process ends.
  who->node = node.node;
  return -1;
}
