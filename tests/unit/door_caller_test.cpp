// The door without a BBS: the rlogin opening a stranger sends, the node lock files, the
// caller's address, and the command line of that form.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstring>
#include <string>
#include <vector>

#include "caller_mode.h"
#include "door_options.h"
#include "node_lock.h"
#include "rlogin_handshake.h"
#include "program_runner.h"

namespace {

std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

TEST(RloginHandshake, TakesTheCallerTerminalAndSpeedInEitherOrder) {
  struct Case {
    std::string bytes;
    RloginParse result;
    std::string caller, terminal;
    int speed;
  } cases[] = {
      // A Unix client: its own user, the account asked for, the terminal.
      {Bytes("\0karl\0kermit\0xterm/38400\0", 25), RloginParse::Done, "kermit", "xterm", 38400},
      // Door networks: "[TAG]alias" in the second field, or in the first with the
      // network's password second; kept whole.
      {Bytes("\0secret\0[KEL]Kermit\0ansi-bbs/115200\0", 36), RloginParse::Done, "[KEL]Kermit", "ansi-bbs", 115200},
      {Bytes("\0[KEL]Kermit\0secret\0ansi-bbs/115200\0", 36), RloginParse::Done, "[KEL]Kermit", "ansi-bbs", 115200},
      // The server user empty: the client's; no speed; no terminal at all.
      {Bytes("\0karl\0\0vt100\0", 13), RloginParse::Done, "karl", "vt100", 0},
      {Bytes("\0\0karl\0\0", 8), RloginParse::Done, "karl", "", 0},
      // Malformed: no leading zero, no caller name, a bad speed, a control character in
      // the terminal field.
      {Bytes("karl\0karl\0xterm/9600\0", 21), RloginParse::Malformed, "", "", 0},
      {Bytes("\0\0\0xterm/9600\0", 14), RloginParse::Malformed, "", "", 0},
      {Bytes("\0a\0b\0xterm/96x0\0", 16), RloginParse::Malformed, "", "", 0},
      {Bytes("\0a\0b\0xterm/\0", 12), RloginParse::Malformed, "", "", 0},
      {Bytes("\0a\0b\0xterm/1234567890\0", 22), RloginParse::Malformed, "", "", 0},
      {Bytes("\0a\0b\0x\x1b[2J\0", 11), RloginParse::Malformed, "", "", 0},
      // Overlong fields: refused at the first byte past the bound, without waiting for
      // the rest.
      {std::string(1, '\0') + std::string(kRloginMaxUser, 'u') + std::string("\0b\0x\0", 5), RloginParse::Done,
       std::string("b"), "x", 0},
      {std::string(1, '\0') + std::string(kRloginMaxUser + 1, 'u'), RloginParse::Malformed, "", "", 0},
      {Bytes("\0a\0", 3) + std::string(kRloginMaxUser + 1, 'u'), RloginParse::Malformed, "", "", 0},
      {Bytes("\0a\0b\0", 5) + std::string(kRloginMaxTerminal + 1, 't'), RloginParse::Malformed, "", "", 0},
  };
  for (const Case& c : cases) {
    RloginHandshake h;
    size_t used = 0;
    const RloginParse result =
        ParseRloginHandshake(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &h, &used);
    EXPECT_EQ(c.result, result) << c.bytes;
    if (result != RloginParse::Done) continue;
    EXPECT_EQ(c.caller, h.caller);
    EXPECT_EQ(c.terminal, h.terminalType);
    EXPECT_EQ(c.speed, h.speed);
    EXPECT_EQ(c.bytes.size(), used);
  }
}

TEST(RloginHandshake, APrefixWaitsAndTheTypingAfterItIsLeft) {
  const std::string opening = Bytes("\0pw\0[KEL]Kermit\0ansi/9600\0", 26);
  const std::string typed = opening + "KR\r";
  for (size_t n = 0; n < opening.size(); ++n) {
    RloginHandshake h;
    size_t used = 99;
    EXPECT_EQ(RloginParse::Incomplete, ParseRloginHandshake(reinterpret_cast<const uint8_t*>(typed.data()), n, &h, &used))
        << n;
  }
  RloginHandshake h;
  size_t used = 0;
  EXPECT_EQ(RloginParse::Done, ParseRloginHandshake(reinterpret_cast<const uint8_t*>(typed.data()), typed.size(), &h, &used));
  EXPECT_EQ(opening.size(), used);
}

struct SocketPair {
  int door = -1, caller = -1;
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      door = fds[0];
      caller = fds[1];
    }
  }
  ~SocketPair() {
    if (door >= 0) close(door);
    if (caller >= 0) close(caller);
  }
  std::string Rest(int fd) {
    std::string got;
    char buffer[256];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
  }
};

// On a socket: answered with the zero byte; what the caller typed after the opening stays
// for the program; a caller who stops or leaves half-way is given up on.
TEST(RloginHandshake, ReadFromASocketWithADeadline) {
  {
    SocketPair s;
    const std::string sent = Bytes("\0a\0[KEL]Kermit\0ansi/9600\0KR\r", 28);
    ASSERT_EQ(static_cast<ssize_t>(sent.size()), send(s.caller, sent.data(), sent.size(), 0));
    RloginHandshake h;
    std::string error;
    ASSERT_TRUE(ReadRloginHandshake(s.door, 60'000, &h, &error)) << error;
    EXPECT_EQ("[KEL]Kermit", h.caller);
    EXPECT_EQ("KR\r", s.Rest(s.door));
    EXPECT_EQ(std::string(1, '\0'), s.Rest(s.caller));
  }
  {
    // Half an opening, then nothing: the deadline ends the wait, nothing is answered.
    SocketPair s;
    ASSERT_EQ(3, send(s.caller, "\0ab", 3, 0));
    RloginHandshake h;
    std::string error;
    EXPECT_FALSE(ReadRloginHandshake(s.door, 50, &h, &error));
    EXPECT_NE(std::string::npos, error.find("no opening")) << error;
    EXPECT_EQ("", s.Rest(s.caller));
  }
  {
    SocketPair s;
    ASSERT_EQ(3, send(s.caller, "\0ab", 3, 0));
    close(s.caller);
    s.caller = -1;
    RloginHandshake h;
    std::string error;
    EXPECT_FALSE(ReadRloginHandshake(s.door, 60'000, &h, &error));
    EXPECT_NE(std::string::npos, error.find("left")) << error;
  }
  {
    // An endless user field is refused once past its bound, not read on for ever.
    SocketPair s;
    const std::string flood = std::string(1, '\0') + std::string(1000, 'u');
    ASSERT_EQ(static_cast<ssize_t>(flood.size()), send(s.caller, flood.data(), flood.size(), 0));
    RloginHandshake h;
    std::string error;
    EXPECT_FALSE(ReadRloginHandshake(s.door, 60'000, &h, &error));
    EXPECT_NE(std::string::npos, error.find("malformed")) << error;
    EXPECT_EQ(flood.size() - kRloginMaxUser - 2, s.Rest(s.door).size());
  }
}

int OpenDirectory(const std::string& path) { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

TEST(NodeLock, LowestFreeNodeWithinTheLimits) {
  TempDir inbox;
  const int dir = OpenDirectory(inbox.path());
  ASSERT_GE(dir, 0);
  std::string error;
  NodeLock a, b, c, d;
  EXPECT_EQ(NodeGrant::Granted, TakeNode(dir, 3, 2, "10.0.0.1", &a, &error));
  EXPECT_EQ(NodeGrant::Granted, TakeNode(dir, 3, 2, "10.0.0.1", &b, &error));
  EXPECT_EQ(1, a.node);
  EXPECT_EQ(2, b.node);
  // A third from that address is one too many; another address still gets the last node.
  EXPECT_EQ(NodeGrant::AddressBusy, TakeNode(dir, 3, 2, "10.0.0.1", &d, &error));
  EXPECT_EQ(NodeGrant::Granted, TakeNode(dir, 3, 2, "10.0.0.2", &c, &error));
  EXPECT_EQ(3, c.node);
  EXPECT_EQ(NodeGrant::AllBusy, TakeNode(dir, 3, 0, "10.0.0.9", &d, &error));
  // No address (a local terminal), or no limit per address: only the node count holds.
  EXPECT_EQ(NodeGrant::Granted, TakeNode(dir, 5, 1, "", &d, &error));
  EXPECT_EQ(4, d.node);
  close(d.fd);
  EXPECT_EQ(NodeGrant::Granted, TakeNode(dir, 5, 0, "10.0.0.1", &d, &error));
  EXPECT_EQ(4, d.node);
  close(d.fd);
  // A node let go is the next one taken; its old address no longer counts (node 2 is
  // the one from 10.0.0.1 still on).
  close(a.fd);
  EXPECT_EQ(NodeGrant::Granted, TakeNode(dir, 3, 2, "10.0.0.1", &a, &error));
  EXPECT_EQ(1, a.node);
  for (NodeLock* n : {&a, &b, &c}) close(n->fd);
  close(dir);
}

// However the process holding a node ends, kill -9 included, the node is free again.
TEST(NodeLock, FreedWhenTheHolderIsKilled) {
  TempDir inbox;
  int ready[2];
  ASSERT_EQ(0, pipe2(ready, O_CLOEXEC));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int dir = OpenDirectory(inbox.path());
    NodeLock held;
    std::string error;
    if (TakeNode(dir, 2, 0, "10.0.0.1", &held, &error) != NodeGrant::Granted || held.node != 1) _exit(3);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(1, read(ready[0], &byte, 1));  // the child holds node 1
  close(ready[0]);
  const int dir = OpenDirectory(inbox.path());
  std::string error;
  NodeLock mine;
  EXPECT_EQ(NodeGrant::AddressBusy, TakeNode(dir, 2, 1, "10.0.0.1", &mine, &error));
  ASSERT_EQ(0, kill(child, SIGKILL));
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(NodeGrant::Granted, TakeNode(dir, 1, 1, "10.0.0.1", &mine, &error));
  EXPECT_EQ(1, mine.node);
  close(mine.fd);
  close(dir);
}

TEST(NodeLock, AFolderThatCannotBeMadeIsAFailure) {
  TempDir inbox;
  // .nodes taken by a file: no folder, no lock, a line why.
  const int dir = OpenDirectory(inbox.path());
  ASSERT_GE(close(openat(dir, ".nodes", O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
  NodeLock n;
  std::string error;
  EXPECT_EQ(NodeGrant::Failed, TakeNode(dir, 2, 0, "", &n, &error));
  EXPECT_NE(std::string::npos, error.find(".nodes")) << error;
  close(dir);
}

TEST(CallerAddress, FromSshdsVariable) {
  struct Case {
    const char* value;
    std::string address;
  } cases[] = {
      {"192.0.2.7 51234 192.0.2.1 22", "192.0.2.7"},
      {"2001:db8::7 51234 2001:db8::1 22", "2001:db8::7"},
      {"::ffff:192.0.2.7 1 2 3", "::ffff:192.0.2.7"},
      {nullptr, ""},
      {"", ""},
      {"evil\thost 1 2 3", ""},
      {"1.2.3.4\x1b[2J 1", ""},
      {"1111:2222:3333:4444:5555:6666:7777:8888:9999:aaaa 1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.address, AddressFromSshVariable(c.value)) << (c.value ? c.value : "null");
}

TEST(CallerOptions, TheFormWithoutADropFile) {
  auto parse = [](std::vector<const char*> args, DoorOptions* o, std::string* error) {
    args.insert(args.begin(), "morvadoor");
    return ParseDoorOptions(static_cast<int>(args.size()), args.data(), o, error);
  };
  DoorOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--caller", "rlogin", "--nodes", "200", "--per-address=0", "--minutes", "20", "applicant", "/VIEW"},
                    &o, &error))
      << error;
  EXPECT_EQ(DoorCaller::Rlogin, o.caller);
  EXPECT_EQ(200, o.nodes);
  EXPECT_EQ(0, o.perAddress);
  EXPECT_EQ(20 * 60'000, o.minutesMilliseconds);
  EXPECT_EQ("", o.dropFile);
  EXPECT_EQ(DoorProgram::Applicant, o.program);
  EXPECT_EQ(std::vector<std::string>{"/VIEW"}, o.programArgs);
  ASSERT_TRUE(parse({"--caller=stdio", "boardad"}, &o, &error)) << error;
  EXPECT_EQ(DoorCaller::Stdio, o.caller);
  EXPECT_EQ(DoorOptions{}.nodes, o.nodes);
  struct Bad {
    std::vector<const char*> args;
    const char* says;
  } bad[] = {
      {{"--caller", "ssh", "applicant"}, "--caller is stdio, telnet or rlogin"},
      {{"--caller", "telnet"}, "no program given"},
      {{"--caller", "telnet", "--nodes", "0", "applicant"}, "--nodes takes 1 to 9999"},
      {{"--caller", "telnet", "--nodes", "10000", "applicant"}, "--nodes takes 1 to 9999"},
      {{"--caller", "telnet", "--nodes", "-1", "applicant"}, "--nodes takes"},
      {{"--caller", "telnet", "--per-address", "x", "applicant"}, "--per-address takes"},
      {{"--caller", "telnet", "--minutes", "1441", "applicant"}, "--minutes takes"},
      // A drop file names the node and the time itself.
      {{"--nodes", "4", "DOOR32.SYS", "applicant"}, "go with --caller"},
  };
  for (const Bad& b : bad) {
    DoorOptions ignored;
    EXPECT_FALSE(parse(b.args, &ignored, &error)) << b.says;
    EXPECT_NE(std::string::npos, error.find(b.says)) << error;
  }
}

}  // namespace
