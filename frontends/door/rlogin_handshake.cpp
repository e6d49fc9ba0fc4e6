/*
 * Parses and answers the rlogin opening. ParseRloginHandshake rereads the whole buffer from its
 * first byte on each call and keeps no state between calls. ReadRloginHandshake appends one
 * received byte at a time to a fixed buffer and parses again after each byte. It stops when the
 * parse is done, malformed or the buffer is full, and on success sends the single zero byte back.
 */
#include "rlogin_handshake.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstring>

namespace {

// True for "[TAG]rest" with a nonempty tag and rest: "[X]a" has close 2, and 3 < 4; "[]a" and
// "[X]" fail.
bool IsDoorNetworkName(const std::string& name) {
  const size_t close = name.find(']');
  return name.size() > 2 && name[0] == '[' && close != std::string::npos && close > 1 && close + 1 < name.size();
}

// TERMINAL[/SPEED]: printable ASCII; the speed, when given, digits that fit an int.
bool ParseTerminal(const std::string& field, RloginHandshake* out) {
  for (char c : field)
    if (c < 0x21 || c > 0x7e) return false;
  const size_t slash = field.find('/');
  out->terminalType = field.substr(0, slash);
  out->speed = 0;
  if (slash == std::string::npos) return true;
  const std::string speed = field.substr(slash + 1);
  // Nine digits at most, so the speed stays within 999999999 and the int cannot overflow.
  if (speed.empty() || speed.size() > 9) return false;
  for (char c : speed) {
    if (c < '0' || c > '9') return false;
    out->speed = out->speed * 10 + (c - '0');
  }
  return true;
}

int64_t NowMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // A monotonic clock, so changes to the wall clock never move the deadline.
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

RloginParse ParseRloginHandshake(const uint8_t* data, size_t size, RloginHandshake* out, size_t* used) {
  if (size == 0) return RloginParse::Incomplete;
  if (data[0] != 0) return RloginParse::Malformed;
  std::string fields[3];
  const size_t bounds[3] = {kRloginMaxUser, kRloginMaxUser, kRloginMaxTerminal};
  size_t at = 1;
  for (int f = 0; f < 3; ++f) {
    for (;;) {
      if (at == size) return RloginParse::Incomplete;
      const uint8_t b = data[at++];
      if (b == 0) break;
      // A field at its bound takes no further non-zero byte: 64 user bytes pass, a 65th is
      // Malformed.
      if (fields[f].size() == bounds[f]) return RloginParse::Malformed;
      fields[f].push_back(static_cast<char>(b));
    }
  }
  RloginHandshake h;
  if (!ParseTerminal(fields[2], &h)) return RloginParse::Malformed;
  const std::string& client = fields[0];
  const std::string& server = fields[1];
  // The bracketed name is chosen only when the client field alone has that form.
  if (IsDoorNetworkName(client) && !IsDoorNetworkName(server)) h.caller = client;
  else h.caller = server.empty() ? client : server;
  if (h.caller.empty()) return RloginParse::Malformed;
  *out = std::move(h);
  *used = at;
  // The used count includes the leading zero and every field terminator, so the bytes after it are
  // the caller's typing.
  return RloginParse::Done;
}

bool ReadRloginHandshake(int fd, int milliseconds, RloginHandshake* out, std::string* error) {
  const int64_t deadline = NowMilliseconds() + milliseconds;
  uint8_t bytes[kRloginMaxHandshake];
  size_t size = 0;
  for (;;) {
    size_t used = 0;
    const RloginParse parse = ParseRloginHandshake(bytes, size, out, &used);
    if (parse == RloginParse::Done) break;
    if (parse == RloginParse::Malformed || size == sizeof bytes) {
      *error = "rlogin: a malformed opening from the caller";
      return false;
    }
    const int64_t left = deadline - NowMilliseconds();
    if (left <= 0) {
      *error = "rlogin: no opening from the caller in " + std::to_string(milliseconds / 1000) + " seconds";
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) {
      *error = std::string("rlogin: ") + std::strerror(errno);
      return false;
    }
    // A timeout or interrupted poll loops back, where the deadline check ends a real timeout.
    if (ready <= 0) continue;
    // One byte at a time: what the caller types after the opening stays in the socket
    // for the program.
    const ssize_t n = recv(fd, bytes + size, 1, 0);
    if (n == 0) {
      *error = "rlogin: the caller left during the opening";
      return false;
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      *error = std::string("rlogin: ") + std::strerror(errno);
      return false;
    }
    ++size;
  }
  const uint8_t zero = 0;
  // MSG_NOSIGNAL makes a vanished peer a failed send, not a SIGPIPE.
  if (send(fd, &zero, 1, MSG_NOSIGNAL) != 1) {
    *error = "rlogin: the caller left before the answer";
    return false;
  }
  return true;
}
