/*
 * Plays the caller's side of a socket door. Start forks the door with one end of a Unix socket
 * pair, and this side keeps the other end non-blocking. Pump reads what arrived, and TakeByte runs
 * each byte through a small state machine: telnet commands go to commands_, and the rest goes to
 * the screen, turned from code page 437 to UTF-8 when asked. TakeCommand and the screen queue
 * replies through Write into outgoing_, and Flush drains it only as far as the socket takes, so a
 * door that is not reading never blocks the test. Reap, called by the wait methods, records the
 * exit status, the peak memory and the state of the kept end once the door has ended.
 */
#include "telnet_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "cp437.h"
#include "child_exec.h"

namespace {

// kWill through kDont are consecutive values, which lets TakeByte spot a negotiation with one
// range check.
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr uint8_t kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;
constexpr uint8_t kTtypeIs = 0, kTtypeSend = 1;

// Three bytes: IAC, the command and the option; for example, Negotiation(kWill, kNaws) is 255 251
// 31.
std::string Negotiation(uint8_t command, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(command), static_cast<char>(option)};
}

// A subnegotiation with its payload's 255s doubled.
std::string Subnegotiation(uint8_t option, const std::string& payload) {
  // A payload byte 255 goes out as 255 255 so the reader does not take it for the IAC of IAC SE;
  // for example, payload {0, 255} becomes IAC SB option 0 255 255 IAC SE.
  std::string s{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(option)};
  for (char c : payload) {
    s.push_back(c);
    if (static_cast<uint8_t>(c) == kIac) s.push_back(c);
  }
  s += {static_cast<char>(kIac), static_cast<char>(kSe)};
  return s;
}

// pread from offset 0 returns the whole file whatever the shared file offset is, which the child's
// writes move; each call returns everything written so far, not only what is new.
std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) return s;
    s.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

}  // namespace

TelnetPeer::TelnetPeer(bool cp437, int columns, int rows) : TerminalScreen(columns, rows), cp437_(cp437) {
  // The terminal's answers to the door's queries go back over telnet like any key, queued
  // while the screen takes the door's bytes.
  AnswerTo([this](const char* s, size_t len) { Write(Encoded(std::string(s, len))); });
}

// A door not yet reaped is killed and waited for, so no child outlives the test; every descriptor
// still held is then closed.
TelnetPeer::~TelnetPeer() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (socket_ >= 0) close(socket_);
  if (doorEnd_ >= 0) close(doorEnd_);
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool TelnetPeer::Start(const std::string& binary, const std::vector<std::string>& args, const std::string& workdir,
                       const std::map<std::string, std::string>& env) {
  int pair[2];
  // SOCK_CLOEXEC keeps both ends out of the exec; a dup2 copy does not carry the flag, so the door
  // keeps the copy it gets at its fixed descriptor.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // Only the door's end gets the small buffer, so the door's writes fill it as soon as this side
  // stops reading.
  if (smallSendBuffer_) {
    int size = 4096;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  // Taken before the fork, so it holds the flags as handed over, before the door could change
  // them.
  doorEndFlagsAtStart_ = fcntl(pair[1], F_GETFL);
  // Memory files take the child's output with no reader, so a door that writes a lot to standard
  // output or error never blocks on a pipe.
  outFd_ = memfd_create("door-stdout", MFD_CLOEXEC);
  errFd_ = memfd_create("door-stderr", MFD_CLOEXEC);
  if (outFd_ < 0 || errFd_ < 0) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    if (onStandardInput_) {
      // Any set-up failure in the child exits with 126 before exec, and WaitExit then reports 126.
      if (dup2(pair[1], 0) < 0 || dup2(pair[1], 1) < 0 || dup2(errFd_, 2) < 0) _exit(126);
      close_range(3, ~0U, 0);
    } else {
      int devNull = open("/dev/null", O_RDONLY);
      if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(outFd_, 1) < 0 || dup2(errFd_, 2) < 0) _exit(126);
      // If the end already sits at kDoorSocketFd, dup2 would change nothing and leave
      // close-on-exec set, so the flag is cleared by hand instead.
      if (pair[1] == kDoorSocketFd) {
        fcntl(kDoorSocketFd, F_SETFD, 0);
      } else if (dup2(pair[1], kDoorSocketFd) < 0) {
        _exit(126);
      }
      // The door holds its end of this socket and nothing else of the test's.
      close_range(3, kDoorSocketFd - 1, 0);
      close_range(kDoorSocketFd + 1, ~0U, 0);
    }
    // The working directory is changed after the descriptors are set up, so a failed chdir also
    // exits with 126.
    if (chdir(workdir.c_str()) != 0) _exit(126);
    SetTestTerminalEnvironment();
    ExecChild(binary, args, env);
  }
  // A kept copy holds the door's end open, so this side sees no end of the door's output until
  // Reap closes the copy; without one, the end closes when the door exits.
  if (keepDoorEnd_) doorEnd_ = pair[1];
  else close(pair[1]);
  socket_ = pair[0];
  // Non-blocking, so Flush and Pump's read loop stop at EAGAIN instead of waiting.
  fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
  return true;
}

// For example, keys "a\r" followed by byte 255 become a CR NUL 255 255 with the default Enter, or
// a CR LF 255 255 with CrLf.
std::string TelnetPeer::Encoded(const std::string& keys) const {
  if (!telnet_) return keys;
  std::string wire;
  for (char c : keys) {
    if (static_cast<uint8_t>(c) == kIac) {
      wire += "\xff\xff";
    } else if (c == '\r') {
      wire += enter_ == Enter::CrNul ? std::string("\r\0", 2) : std::string("\r\n");
    } else {
      wire.push_back(c);
    }
  }
  return wire;
}

void TelnetPeer::Send(const std::string& keys) { SendRaw(Encoded(keys)); }

void TelnetPeer::SendRaw(const std::string& wire) {
  Write(wire);
  // The door draws while it reads: keep taking its output until it has taken all of ours.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!outgoing_.empty() && socket_ >= 0 && !ended_ && std::chrono::steady_clock::now() < deadline) Pump(10);
}

void TelnetPeer::Write(const std::string& wire) {
  // sent_ keeps every byte ever queued, including the answers that TakeCommand and the screen
  // make.
  sent_ += wire;
  outgoing_ += wire;
  Flush();
}

// A partial send erases only what went out; on EAGAIN the rest stays queued for the next Flush,
// which Pump makes before and after each read.
void TelnetPeer::Flush() {
  while (!outgoing_.empty() && socket_ >= 0) {
    ssize_t n = ::send(socket_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      outgoing_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno != EAGAIN) outgoing_.clear();  // the door's end is gone
      return;
    }
  }
}

// On a poll time-out this returns !ended_, so an idle link reports true and one that has already
// ended reports false.
bool TelnetPeer::Pump(int timeoutMs) {
  if (socket_ < 0) return false;
  Flush();
  pollfd p{socket_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return !ended_;
  char buf[65536];
  std::string shown;
  // Reads until EAGAIN, so one Pump empties the socket and Show gets the whole batch at once; raw_
  // keeps the telnet commands and data_ does not.
  bool open = true;
  for (;;) {
    ssize_t n = ::read(socket_, buf, sizeof buf);
    if (n > 0) {
      raw_.append(buf, static_cast<size_t>(n));
      for (ssize_t i = 0; i < n; ++i) TakeByte(static_cast<uint8_t>(buf[i]), &shown);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the door's end has closed; ended_ then also stops WaitFor, SendRaw
    // and WaitExit.
    if (n == 0 || (n < 0 && errno != EAGAIN)) {
      ended_ = true;
      open = false;
    }
    break;
  }
  // Show can queue the terminal's answers through AnswerTo, and the last Flush sends whatever the
  // socket could not take before.
  Show(shown.data(), shown.size());
  Flush();
  return open;
}

// reading_ carries a sequence across reads, so an IAC that ends one read and its command at the
// start of the next still form one command; every command state returns, and only data and IAC IAC
// reach the data path.
void TelnetPeer::TakeByte(uint8_t b, std::string* shown) {
  switch (reading_) {
    case Reading::Data:
      if (b == kIac && telnet_) {
        reading_ = Reading::Iac;
        return;
      }
      break;
    case Reading::Iac:
      if (b == kIac) {
        reading_ = Reading::Data;
        break;  // the byte 255
      }
      // WILL, WONT, DO and DONT wait for their option byte; any other command has none and is
      // recorded with option -1.
      if (b >= kWill && b <= kDont) {
        pendingCommand_ = b;
        reading_ = Reading::Option;
      } else if (b == kSb) {
        sub_.clear();
        reading_ = Reading::Sub;
      } else {
        TakeCommand({b, -1, ""});
        reading_ = Reading::Data;
      }
      return;
    case Reading::Option:
      TakeCommand({pendingCommand_, b, ""});
      reading_ = Reading::Data;
      return;
    case Reading::Sub:
      if (b == kIac) {
        reading_ = Reading::SubIac;
      } else {
        sub_.push_back(static_cast<char>(b));
      }
      return;
    case Reading::SubIac:
      if (b == kIac) {
        sub_.push_back(static_cast<char>(b));
        reading_ = Reading::Sub;
        return;
      }
      // The first payload byte is the option and the rest is the payload: IAC SB 24 1 IAC SE gives
      // {250, 24, "\x01"}. An empty subnegotiation, or any byte other than SE or IAC after IAC, is
      // dropped and counted.
      if (b == kSe && !sub_.empty()) {
        TakeCommand({kSb, static_cast<uint8_t>(sub_[0]), sub_.substr(1)});
      } else {
        ++protocolErrors_;
      }
      reading_ = Reading::Data;
      return;
  }
  data_.push_back(static_cast<char>(b));
  // Bytes from 0x80 up are shown as their code page 437 character in UTF-8; bytes below that,
  // control bytes included, go as they are.
  if (cp437_ && b >= 0x80) {
    char utf8[4];
    shown->append(utf8, Cp437ToUtf8(b, utf8));
  } else {
    shown->push_back(static_cast<char>(b));
  }
}

void TelnetPeer::TakeCommand(const TelnetCommand& c) {
  commands_.push_back(c);
  // Every command is recorded; with answering off, or for a command without an option, nothing
  // more is done.
  if (!answering_ || c.option < 0) return;
  const auto option = static_cast<uint8_t>(c.option);
  switch (c.command) {
    case kDo:
      // weAgreed_ stops a repeated DO from getting a second WILL. NAWS is followed at once by the
      // size as two 16-bit big-endian numbers with a zero high byte: 80x25 sends 0 80 0 25.
      if (option == kNaws || option == kTtype) {
        if (weAgreed_[option]) return;
        weAgreed_[option] = true;
        Write(Negotiation(kWill, option));
        if (option == kNaws) {
          Write(Subnegotiation(kNaws, {0, static_cast<char>(columns()), 0, static_cast<char>(rows())}));
        }
      } else {
        Write(Negotiation(kWont, option));
      }
      return;
    case kDont:
      // WONT goes out only for an option this side had agreed to, so a refusal is never answered
      // with a refusal and the two sides do not loop.
      if (weAgreed_[option]) {
        weAgreed_[option] = false;
        Write(Negotiation(kWont, option));
      }
      return;
    case kWill:
      // Same rule as kDo on the other side: theyAgreed_ makes a repeated WILL get no second DO,
      // and any other offered option is refused.
      if (option == kEcho || option == kSga) {
        if (theyAgreed_[option]) return;
        theyAgreed_[option] = true;
        Write(Negotiation(kDo, option));
      } else {
        Write(Negotiation(kDont, option));
      }
      return;
    case kWont:
      if (theyAgreed_[option]) {
        theyAgreed_[option] = false;
        Write(Negotiation(kDont, option));
      }
      return;
    case kSb:
      // Only a SEND for an agreed TERMINAL-TYPE is answered, with IS and the type: IAC SB 24 0
      // "ANSI" IAC SE by default.
      if (option == kTtype && weAgreed_[kTtype] && c.payload == std::string(1, static_cast<char>(kTtypeSend))) {
        Write(Subnegotiation(kTtype, std::string(1, static_cast<char>(kTtypeIs)) + terminalType_));
      }
      return;
    default:
      return;
  }
}

bool TelnetPeer::Reap() {
  if (reaped_) return true;
  if (pid_ <= 0) return false;
  int wstatus = 0;
  rusage usage{};
  // WNOHANG makes this a check: wait4 returns the pid only once the door has ended.
  if (wait4(pid_, &wstatus, WNOHANG, &usage) != pid_) return false;
  reaped_ = true;
  peakRssKb_ = usage.ru_maxrss;
  // A death by signal maps to 128 + the signal number; for example, SIGKILL (9) gives 137.
  exitStatus_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (doorEnd_ >= 0) {
    // The BBS's copy, as the door left it; closed now, so that the door's end is gone.
    doorEndFlagsAtExit_ = fcntl(doorEnd_, F_GETFL);
    int unread = 0;
    // FIONREAD on the door's end counts the bytes this side sent that the door never read.
    if (ioctl(doorEnd_, FIONREAD, &unread) == 0) unreadAtExit_ = unread;
    close(doorEnd_);
    doorEnd_ = -1;
  }
  return true;
}

bool TelnetPeer::Ended() { return Reap(); }

int TelnetPeer::doorEndFlags() const { return doorEnd_ >= 0 ? fcntl(doorEnd_, F_GETFL) : doorEndFlagsAtExit_; }

size_t TelnetPeer::FloodWithoutReading(const std::string& pattern, size_t total, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string block;
  while (block.size() < 65536) block += pattern;
  size_t sent = 0, at = 0;
  while (sent < total && socket_ >= 0 && std::chrono::steady_clock::now() < deadline) {
    size_t size = std::min(block.size() - at, total - sent);
    ssize_t n = ::send(socket_, block.data() + at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      at = (at + static_cast<size_t>(n)) % pattern.size();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;  // the door's end is gone
    // On EAGAIN it stops if the door has ended; otherwise it polls up to 20 ms for room.
    if (Reap()) break;
    pollfd p{socket_, POLLOUT, 0};
    ::poll(&p, 1, 20);
  }
  return sent;
}

int TelnetPeer::WaitExitWithoutReading(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Checks every 20 ms without touching the socket, so the door's output stays unread.
  while (!Reap()) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    ::poll(nullptr, 0, 20);
  }
  return exitStatus_;
}

int TelnetPeer::WaitExit(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (Reap()) {
      // Whatever it sent before it ended is in the socket: take it all.
      while (socket_ >= 0 && !ended_ && std::chrono::steady_clock::now() < deadline) Pump(50);
      return exitStatus_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    // Pumps while the door runs, so a door blocked on a full socket can finish. Once it is reaped,
    // the remaining output is drained until the socket ends or the deadline passes.
    if (socket_ >= 0 && !ended_) {
      Pump(20);
    } else {
      ::poll(nullptr, 0, 20);
    }
  }
}

void TelnetPeer::Hangup() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  // Clearing the queue and setting ended_ make SendRaw, Pump and WaitExit stop using the socket.
  outgoing_.clear();
  ended_ = true;
}

// Can be called at any time, even while the door runs; each call rereads the whole memory file.
std::string TelnetPeer::out() const { return outFd_ >= 0 ? ReadAll(outFd_) : ""; }
std::string TelnetPeer::err() const { return errFd_ >= 0 ? ReadAll(errFd_) : ""; }
