// The door's connection: which descriptors the caller is on, and telnet on a socket as
// the terminal frontend's link sees it (the caller's bytes, the protocol's answers, the
// window size, the bytes sent).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "caller_limits.h"
#include "door_link.h"
#include "drop_file.h"
#include "telnet_codec.h"

namespace {

const std::string IAC = "\xff", DO = "\xfd", WONT = "\xfc", WILL = "\xfb", SB = "\xfa", SE = "\xf0", NAWS = "\x1f";

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Both ends of a connected stream socket pair; closed at the end.
struct SocketPair {
  int fds[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)); }
  ~SocketPair() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  // What the peer has received so far (all of it is in the kernel once a write returned).
  std::string Received() const {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = recv(fds[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
};

DropFile Door32(DoorComm comm, int handle) {
  DropFile drop;
  drop.comm = comm;
  drop.handle = handle;
  return drop;
}

TEST(DoorConnection, OnlyATelnetHandleThatIsAStreamSocketIsUsed) {
  SocketPair socket;
  int pipeFds[2];
  ASSERT_EQ(0, pipe2(pipeFds, O_CLOEXEC));
  const int datagram = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(datagram, 0);
  struct Case {
    const char* name;
    DropFile drop;
    bool onSocket;
  } cases[] = {
      {"telnet on a stream socket", Door32(DoorComm::Telnet, socket.fds[0]), true},
      {"telnet, handle -1", Door32(DoorComm::Telnet, -1), false},
      {"telnet, a pipe's handle", Door32(DoorComm::Telnet, pipeFds[0]), false},
      {"telnet, a datagram socket", Door32(DoorComm::Telnet, datagram), false},
      {"telnet, a closed handle", Door32(DoorComm::Telnet, 1000), false},
      {"local, with a socket's handle", Door32(DoorComm::Local, socket.fds[0]), false},
      {"serial, with a socket's handle", Door32(DoorComm::Serial, socket.fds[0]), false},
  };
  for (const Case& c : cases) {
    for (bool utf8 : {false, true}) {
      DoorConnection connection;
      connection.Choose(c.drop, utf8);
      const TerminalLink& link = connection.link();
      EXPECT_EQ(c.onSocket, connection.onSocket()) << c.name;
      EXPECT_EQ(utf8 ? 1 : 0, link.utf8) << c.name;
      if (c.onSocket) {
        EXPECT_EQ(socket.fds[0], link.inputFd) << c.name;
        EXPECT_EQ(socket.fds[0], link.outputFd) << c.name;
        EXPECT_FALSE(link.tty) << c.name;
        EXPECT_FALSE(link.sizeFromTty) << c.name;
        EXPECT_NE(nullptr, link.inputFilter) << c.name;
        EXPECT_NE(nullptr, link.outputFilter) << c.name;
      } else {
        EXPECT_EQ(0, link.inputFd) << c.name;
        EXPECT_EQ(1, link.outputFd) << c.name;
        EXPECT_EQ(nullptr, link.inputFilter) << c.name;
        EXPECT_EQ(nullptr, link.outputFilter) << c.name;
        EXPECT_EQ(isatty(0) != 0, link.tty) << c.name;
      }
    }
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
  close(datagram);
}

TEST(DoorConnection, TelnetOnTheSocketIsTheLinksFilters) {
  SocketPair socket;
  DoorConnection connection;
  connection.Choose(Door32(DoorComm::Telnet, socket.fds[0]), false);
  ASSERT_TRUE(connection.onSocket());

  // The opening goes first, as the codec has it.
  ASSERT_TRUE(connection.Open());
  TelnetCodec reference;
  EXPECT_EQ(reference.Opening(), socket.Received());

  LinkFilter* input = connection.link().inputFilter;
  auto feed = [&](const std::string& bytes) {
    std::string out;
    input->Filter(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out);
    return out;
  };
  // The caller's bytes without the protocol; its answers kept for the frontend to send,
  // once.
  EXPECT_EQ("a\xff" "b\r", feed("a" + IAC + IAC + "b" + IAC + DO + Bytes({0}) + "\r" + Bytes({0})));
  std::string reply;
  input->TakeReply(&reply);
  EXPECT_EQ(IAC + WONT + Bytes({0}), reply);
  reply.clear();
  input->TakeReply(&reply);
  EXPECT_EQ("", reply);

  // The window size once per report; a dimension the client does not know is the PC's.
  int columns = 0, rows = 0;
  EXPECT_FALSE(input->SizeChanged(&columns, &rows));
  feed(IAC + SB + NAWS + Bytes({0, 132, 0, 43}) + IAC + SE);
  ASSERT_TRUE(input->SizeChanged(&columns, &rows));
  EXPECT_EQ(132, columns);
  EXPECT_EQ(43, rows);
  EXPECT_FALSE(input->SizeChanged(&columns, &rows));
  feed(IAC + SB + NAWS + Bytes({0, 0, 0, 0}) + IAC + SE);
  ASSERT_TRUE(input->SizeChanged(&columns, &rows));
  EXPECT_EQ(80, columns);
  EXPECT_EQ(25, rows);
  // Any other size within what a window can be: 40000 x 40000 cells would be gigabytes.
  feed(IAC + SB + NAWS + Bytes({0x9c, 0x40, 0xff, 0xff, 0xff, 0xff}) + IAC + SE);
  ASSERT_TRUE(input->SizeChanged(&columns, &rows));
  EXPECT_EQ(caller_limits::kMaxWindow, columns);
  EXPECT_EQ(caller_limits::kMaxWindow, rows);

  // Output: 255 doubled, everything else as it is.
  std::string wire;
  const std::string screen = "\x1b[H\xdb\xff\xb0";
  connection.link().outputFilter->Filter(reinterpret_cast<const uint8_t*>(screen.data()), screen.size(), &wire);
  EXPECT_EQ("\x1b[H\xdb\xff\xff\xb0", wire);

  // The launcher's own line goes through telnet too, on a line of its own.
  connection.SayLine("bye \xff", false);
  EXPECT_EQ("\r\nbye \xff\xff\r\n", socket.Received());
  connection.SayLine("Time is up. Goodbye.", true);
  EXPECT_EQ("\x1b[0m\x1b[25H\r\nTime is up. Goodbye.\r\n", socket.Received());
}

TEST(DoorConnection, OpeningAnUnusableSocketFails) {
  SocketPair socket;
  DoorConnection connection;
  connection.Choose(Door32(DoorComm::Telnet, socket.fds[0]), false);
  close(socket.fds[1]);
  socket.fds[1] = -1;
  EXPECT_FALSE(connection.Open());
}

// A pseudo-terminal's slave, opened `count` times (descriptors of one terminal).
struct Pty {
  int master = -1;
  int slaves[2] = {-1, -1};
  explicit Pty(int count) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master, 0);
    EXPECT_EQ(0, grantpt(master));
    EXPECT_EQ(0, unlockpt(master));
    for (int i = 0; i < count; ++i) slaves[i] = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    for (int fd : {master, slaves[0], slaves[1]})
      if (fd >= 0) close(fd);
  }
};

// In a child: standard output on `out`, standard error on `err`; the child tells by its
// status whether standard error then went to /dev/null (1) or stayed (0), and whether
// the function said so alike.
int StandardErrorRedirectedWith(int out, int err) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(90);
    const bool said = KeepStandardErrorFromCaller(1);
    struct stat now {}, null {};
    if (fstat(2, &now) != 0 || stat("/dev/null", &null) != 0) _exit(91);
    const bool isNull = S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev;
    if (said != isNull) _exit(92);
    _exit(isNull ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(pid, waitpid(pid, &status, 0));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DoorStandardError, GoesNowhereWhenItIsTheCallersTerminalOrStream) {
  SocketPair socket, other;
  Pty oneTerminal(2), anotherTerminal(1);
  int pipeFds[2];
  ASSERT_EQ(0, pipe2(pipeFds, O_CLOEXEC));
  // Two descriptors of one terminal (not dups of each other): still the caller's.
  EXPECT_EQ(1, StandardErrorRedirectedWith(oneTerminal.slaves[0], oneTerminal.slaves[1]));
  // The caller's socket or pipe also as standard error.
  EXPECT_EQ(1, StandardErrorRedirectedWith(socket.fds[0], socket.fds[0]));
  EXPECT_EQ(1, StandardErrorRedirectedWith(pipeFds[1], pipeFds[1]));
  // The BBS's own log, another terminal or another socket: left alone.
  EXPECT_EQ(0, StandardErrorRedirectedWith(oneTerminal.slaves[0], anotherTerminal.slaves[0]));
  EXPECT_EQ(0, StandardErrorRedirectedWith(socket.fds[0], other.fds[0]));
  EXPECT_EQ(0, StandardErrorRedirectedWith(oneTerminal.slaves[0], pipeFds[1]));
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
