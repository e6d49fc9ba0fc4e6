// Hostile callers: a caller who lies about the window's size, sends a sequence that
// never ends, asks the protocol questions without ever reading the answers, stops
// reading at the idle or the time limit, hangs up while the door says goodbye, or whose
// door is killed. Whatever the caller does, the door stays under a memory bound, ends
// by its limit within a deadline, and leaves the BBS's descriptor (the socket, or the
// line of a stdio door) with the flags it had.
//
// Each case runs in both of the door's forms: a BBS's (a drop file naming the socket)
// and without a BBS (`--caller telnet`, the socket on standard input as inetd and
// systemd hand it over; `--caller stdio` for the terminal line), which must besides
// leave no node locked in the inbox.
//
// The deadlines are generous on purpose (a loaded machine, a sanitizer build): each is
// the limit itself (3 seconds), the door's last words (at most about 7 seconds in all),
// and slack. A door that blocks on a caller who does not read never ends at all, so any
// deadline tells it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "caller_limits.h"
#include "door_e2e.h"
#include "pty_terminal.h"
#include "telnet_peer.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define DOOR_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOOR_UNDER_SANITIZER 1
#endif
#endif

// The door's peak resident memory, whatever the caller sends: 50 MB (it needs under 15
// for itself). Under the address sanitizer every allocation costs its shadow and
// quarantine besides, so there the bound is what the sanitizer adds to it, with the
// quarantine held to 16 MB (its default, 256 MB, fills with a fast flood's freed
// buffers and says nothing of the door's own memory).
#ifdef DOOR_UNDER_SANITIZER
constexpr long kMemoryBoundKb = 300 * 1024;
std::map<std::string, std::string> DoorEnvironment() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return {{"ASAN_OPTIONS", std::string(options ? options : "") + ":quarantine_size_mb=16"}};
}
#else
constexpr long kMemoryBoundKb = 50 * 1024;
std::map<std::string, std::string> DoorEnvironment() { return {}; }
#endif
// How long a door with a limit of 3 seconds may take to end once the caller stopped
// reading (or began a flood): the limit, the last words, slack for a loaded machine.
constexpr int kEndWithinMs = 60000;

const std::string kIac = "\xff", kSb = "\xfa", kSe = "\xf0", kDo = "\xfd", kNaws = "\x1f";

enum class Form { DropFile, Caller };

// The node lock files in the inbox that someone still holds, and how many there are.
struct Nodes {
  int files = 0;
  int held = 0;
};
Nodes NodesIn(const std::string& inbox) {
  Nodes nodes;
  const std::string folder = inbox + "/.nodes";
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return nodes;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    ++nodes.files;
    const int fd = open((folder + "/" + e->d_name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) ++nodes.held;
    if (fd >= 0) close(fd);
  }
  closedir(d);
  return nodes;
}

class DoorHostileBase : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, mkdir(inbox.c_str(), 0755)); }
  // The door without a BBS (`--caller`), else with a drop file.
  virtual bool WithoutBbs() const = 0;
  // The door's arguments: the inbox, `options`, then the drop file (or `--caller KIND`
  // before them), then `program`.
  std::vector<std::string> Args(const std::vector<std::string>& options, const std::string& program,
                                const std::string& drop, const char* kind) {
    std::vector<std::string> args;
    if (WithoutBbs()) args = {"--caller", kind};
    args.push_back("--inbox");
    args.push_back(inbox);
    args.insert(args.end(), options.begin(), options.end());
    if (!WithoutBbs()) args.push_back(drop);
    args.push_back(program);
    return args;
  }
  // Starts the door for `program` on a socket whose door end the test keeps, as a BBS
  // (or inetd) does; `options` after the inbox.
  void Start(TelnetPeer& peer, const std::vector<std::string>& options, const std::string& program,
             bool smallBuffer = false) {
    std::vector<std::string> args =
        Args(options, program, WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{}), "telnet");
    if (WithoutBbs()) peer.OnStandardInput();
    peer.KeepDoorEnd();
    if (smallBuffer) peer.SmallSendBuffer();
    ASSERT_TRUE(peer.Start(kDoor, args, dir.path(), DoorEnvironment()));
    flagsBefore = peer.doorEndFlagsAtStart();
    ASSERT_GE(flagsBefore, 0);
    ASSERT_EQ(0, flagsBefore & O_NONBLOCK);
  }
  // The door has ended within the deadline with `status`, under the memory bound, and
  // the BBS's socket has the flags it had.
  void ExpectEnded(TelnetPeer& peer, int status, int got) {
    EXPECT_EQ(status, got) << "-1: still running after " << kEndWithinMs << " ms\n" << peer.err();
    EXPECT_LT(peer.peakRssKb(), kMemoryBoundKb);
    EXPECT_EQ(flagsBefore, peer.doorEndFlags());
    ExpectNoNodeHeld();
    // The figures behind the bound, on request.
    if (std::getenv("DOOR_HOSTILE_FIGURES"))
      std::fprintf(stderr, "peak %ld kB, %zu bytes read\n", peer.peakRssKb(), peer.raw().size());
  }
  // Without a BBS the door took a node (the lock files are made as the door looks for a
  // free one), and it is free now that the door has ended.
  void ExpectNoNodeHeld() {
    const Nodes nodes = NodesIn(inbox);
    EXPECT_EQ(WithoutBbs(), nodes.files > 0);
    EXPECT_EQ(0, nodes.held);
  }
  TempDir dir;
  std::string inbox = dir / "inbox";
  int flagsBefore = -1;
};

// Each case in both forms of the door.
class DoorHostile : public DoorHostileBase, public ::testing::WithParamInterface<Form> {
 protected:
  bool WithoutBbs() const override { return GetParam() == Form::Caller; }
};

// Cases that need a limit shorter than a minute on both limits, which only the door
// without a BBS takes (a drop file gives whole minutes).
class DoorHostileCaller : public DoorHostileBase {
 protected:
  bool WithoutBbs() const override { return true; }
};

INSTANTIATE_TEST_SUITE_P(Forms, DoorHostile, ::testing::Values(Form::DropFile, Form::Caller),
                         [](const ::testing::TestParamInfo<Form>& form) {
                           return form.param == Form::DropFile ? "DropFile" : "Caller";
                         });

// 16 KB of refusals for a socket whose send buffer takes a few (SmallSendBuffer), and
// far less than the door lets wait.
void FillTheDoorsSocket(TelnetPeer& peer) {
  peer.FloodWithoutReading(kIac + kDo + "\x63", 16 * 1024, kEndWithinMs);
}

std::string Naws(int columns, int rows) {
  std::string payload = {static_cast<char>(columns >> 8), static_cast<char>(columns & 0xFF),
                         static_cast<char>(rows >> 8), static_cast<char>(rows & 0xFF)};
  std::string sub;
  for (char c : payload) {
    sub.push_back(c);
    if (c == '\xff') sub.push_back(c);
  }
  return kIac + kSb + kNaws + sub + kIac + kSe;
}

// The block picture is drawn for the window the caller reports: 40000 x 40000 (and
// 65535 x 65535, past where columns x rows overflows an int) are drawn as 512 x 512.
TEST_P(DoorHostile, AHugeWindowReportIsClampedAndCostsNoMemory) {
  for (int size : {40000, 65535}) {
    SCOPED_TRACE(size);
    TelnetPeer peer;
    Start(peer, {"--idle", "0.05"}, "boardad");
    ASSERT_TRUE(peer.WaitFor([&] { return peer.raw().size() > 20000; })) << peer.err();
    peer.SendRaw(Naws(size, size));
    // Frames for the new size: the advertisement is drawn on.
    const size_t before = peer.raw().size();
    ASSERT_TRUE(peer.WaitFor([&] { return peer.raw().size() > before + 2000000 || peer.Ended(); })) << peer.err();
    ExpectEnded(peer, kIdleStatus, peer.WaitExit(kEndWithinMs));
  }
}

// The size a caller's client reports at once, while the door is still asking its
// terminal questions, is the size the door draws for: here too small, which it says.
TEST_P(DoorHostile, AWindowSizeReportedAtOnceIsTaken) {
  TelnetPeer peer;
  peer.SetAnswering(false);
  Start(peer, {"--idle", "0.05"}, "applicant");
  peer.SendRaw(kIac + "\xfb" + kNaws + Naws(40, 20));
  // Wrapped to the 40 columns there are.
  EXPECT_TRUE(peer.WaitForTextAnywhere("applicant: needs 80x24")) << peer.err();
  EXPECT_TRUE(peer.WaitForTextAnywhere("terminal is 40x20")) << peer.err();
  ExpectEnded(peer, kIdleStatus, peer.WaitExit(kEndWithinMs));
}

// An escape sequence whose parameters never end, sent as fast as the socket takes it:
// it costs the door the same for every byte, none of it is a key, and the idle limit
// strikes while the flood goes on.
TEST_P(DoorHostile, AnEndlessEscapeSequenceIsNoKeyAndTheIdleLimitStrikesDuringIt) {
  TelnetPeer peer;
  Start(peer, {"--idle", "0.05"}, "applicant");
  ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
  peer.SendRaw("\x1b[");
  size_t sent = peer.FloodWithoutReading("0123456789;", size_t{1} << 34, kEndWithinMs);
  EXPECT_GT(sent, 100000u);
  ExpectEnded(peer, kIdleStatus, peer.WaitExitWithoutReading(kEndWithinMs));
}

// Sequences no key sends, which the key decoder misreads (CSI $ Z crashed it, CSI = 1 R
// gave it a key of no type): the door takes them as no keys and goes on.
TEST_P(DoorHostile, ReportsAndControlsAreNoKeys) {
  TelnetPeer peer;
  Start(peer, {}, "applicant");
  ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
  peer.SendRaw("\x1b[$Z\x1b[1 q\x1b[=1R\x1b[<0;1;1R\x1b[>5R");
  peer.Send("\x1b");  // Escape leaves the title menu: the program ends by itself
  EXPECT_EQ(0, peer.WaitExit()) << peer.err();
  ExpectNoNodeHeld();
}

// Telnet requests the door must refuse, sent without reading the refusals: the door
// keeps a bounded number of them waiting and then takes the caller as gone.
TEST_P(DoorHostile, RequestsSentWithoutReadingTheAnswersAreALostLink) {
  TelnetPeer peer;
  Start(peer, {}, "applicant");
  ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
  const std::string request = kIac + kDo + "\x63";  // an option nobody has
  size_t sent = peer.FloodWithoutReading(request, size_t{256} << 20, kEndWithinMs);
  EXPECT_LT(sent, size_t{256} << 20) << "the door took the whole flood";
  ExpectEnded(peer, kLinkLostStatus, peer.WaitExitWithoutReading(kEndWithinMs));
}

// A caller who reads nothing at all, and sends a few telnet requests, whose refusals
// (sent whatever the screen's pace) fill the socket: the idle limit ends the door, and
// the door gives up its last screen, its modes and its goodbye rather than wait for
// room for them. Without a BBS the same at the time limit (`--minutes`; a DOOR32.SYS
// gives whole minutes, so the drop file's time limit is the terminal line's case below).
TEST_P(DoorHostile, ACallerWhoStopsReadingIsGoneByItsLimit) {
  struct Limit {
    const char* name;
    std::vector<std::string> options;
    int status;
  };
  std::vector<Limit> limits = {{"idle", {"--idle", "0.05"}, kIdleStatus}};
  if (WithoutBbs()) limits.push_back({"time", {"--idle", "0", "--minutes", "0.05"}, kTimeUpStatus});
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.name);
    TelnetPeer peer;
    Start(peer, limit.options, "boardad", true);
    FillTheDoorsSocket(peer);
    ExpectEnded(peer, limit.status, peer.WaitExitWithoutReading(kEndWithinMs));
  }
}

// The same at the time limit, for a stdio door on a terminal line that stops being read
// (a pseudo-terminal whose other side nobody reads, nor answers the door's questions,
// so the door's frames fill the line): the line's flags and modes are as they were.
// Without a BBS: `--caller stdio`, as under sshd.
TEST_P(DoorHostile, ATerminalThatStopsReadingIsGoneByTheTimeLimit) {
  PtyTerminal t(80, 25, false);
  t.KeepTerminal();
  const std::vector<std::string> options = WithoutBbs() ? std::vector<std::string>{"--minutes", "0.05"} : std::vector<std::string>{};
  ASSERT_TRUE(t.Start(kDoor, Args(options, "boardad", WriteDoorSys(dir.path(), Caller{}, 3), "stdio"), dir.path(),
                      DoorEnvironment()));
  const int flags = t.terminalFlagsAtStart();
  ASSERT_GE(flags, 0);
  ASSERT_TRUE(t.WaitFor([&] { return t.raw().size() > 20000; }));
  EXPECT_EQ(kTimeUpStatus, t.WaitExitWithoutReading(kEndWithinMs)) << "-1: still running";
  EXPECT_EQ(flags, t.terminalFlags());
  EXPECT_EQ("", t.ModesChangedSinceStart());
  ExpectNoNodeHeld();
}

// A caller who stops reading and hangs up once the idle limit has passed, while the
// door is at its last words: it ends at once, by the limit or as a lost link (which of
// the two depends on which it saw first).
TEST_P(DoorHostile, ACallerWhoHangsUpDuringTheGoodbyeEndsTheDoor) {
  TelnetPeer peer;
  Start(peer, {"--idle", "0.05"}, "boardad", true);
  FillTheDoorsSocket(peer);
  // The idle limit (3 seconds from the door's start) has passed: the door is ending and
  // its last bytes wait for a caller who does not read.
  auto stopped = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < stopped + std::chrono::milliseconds(3500) && !peer.Ended())
    ::poll(nullptr, 0, 50);
  peer.Hangup();
  int status = peer.WaitExitWithoutReading(kEndWithinMs);
  EXPECT_TRUE(status == kIdleStatus || status == kLinkLostStatus) << status << "\n" << peer.err();
  EXPECT_LT(peer.peakRssKb(), kMemoryBoundKb);
  EXPECT_EQ(flagsBefore, peer.doorEndFlags());
  ExpectNoNodeHeld();
}

// A flood already waiting when a limit passes (the door was held up meanwhile, as a
// loaded machine may hold it up; here it is stopped): the door reads no more than a
// step's worth, looks at its limits and ends. Bytes that are no keys are read a step at
// a time, so the limits never wait for a flood to pause; and a step in which keys came
// looks at the limits too, so a caller who keeps typing is still cut at the time limit.
// What the door left unread says how far it read. The door without a BBS, whose
// --minutes gives a time limit shorter than a minute.
TEST_F(DoorHostileCaller, AFloodWaitingWhenALimitPassesIsReadAStepAtATime) {
  struct Flood {
    const char* name;
    const char* limit;  // the option that sets it
    std::string start, pattern;
    int status;
  };
  const Flood floods[] = {
      {"an endless escape sequence at the idle limit", "--idle", "\x1b[", "0123456789;", kIdleStatus},
      {"keys typed without a pause at the time limit", "--minutes", "", "x", kTimeUpStatus},
  };
  // 9 seconds: time enough to reach the title menu on a loaded machine.
  constexpr int kLimitMs = 9000;
  constexpr size_t kFlood = 64 * 1024;  // many steps' worth, and what a socket takes at once
  for (const Flood& f : floods) {
    SCOPED_TRACE(f.name);
    TelnetPeer peer;
    // The terminal does not answer the door's questions: a door would read on at the
    // end for answers still owed.
    peer.AnswerNoQueries();
    peer.OnStandardInput();
    peer.KeepDoorEnd();
    ASSERT_TRUE(peer.Start(kDoor, {"--caller", "telnet", f.limit, "0.15", "--inbox", inbox, "applicant"},
                           dir.path(), DoorEnvironment()));
    flagsBefore = peer.doorEndFlagsAtStart();
    ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
    ASSERT_EQ(0, kill(peer.pid(), SIGSTOP));
    ASSERT_TRUE(peer.WaitFor([&] { return ProcessState(peer.pid()) == 'T'; })) << "ended before it was stopped";
    // The limit counts from before the title menu, so it has passed by then.
    const auto up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs + 500);
    while (std::chrono::steady_clock::now() < up) ::poll(nullptr, 0, 100);
    peer.SendRaw(f.start);
    const size_t sent = f.start.size() + peer.FloodWithoutReading(f.pattern, kFlood, 10000);
    ASSERT_EQ(f.start.size() + kFlood, sent);
    ASSERT_EQ(0, kill(peer.pid(), SIGCONT));
    ExpectEnded(peer, f.status, peer.WaitExitWithoutReading(kEndWithinMs));
    EXPECT_GE(peer.unreadAtExit(), static_cast<long>(sent - caller_limits::kMaxInputPerStep));
  }
}

// A door killed in the middle of a session has no way out to restore anything in: the
// BBS's socket must never have been changed, and the node it held is free.
TEST_P(DoorHostile, AKilledDoorLeavesTheBbsSocketAsItWas) {
  TelnetPeer peer;
  Start(peer, {}, "applicant");
  ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
  EXPECT_EQ(flagsBefore, peer.doorEndFlags());
  if (WithoutBbs()) {
    EXPECT_EQ(1, NodesIn(inbox).held);
  }
  kill(peer.pid(), SIGKILL);
  EXPECT_EQ(128 + SIGKILL, peer.WaitExitWithoutReading(kEndWithinMs));
  EXPECT_EQ(flagsBefore, peer.doorEndFlags());
  ExpectNoNodeHeld();
}

}  // namespace
