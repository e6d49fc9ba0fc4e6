// The ways a door session ends before the caller is done, over a telnet socket: the
// connection closed (in a form, at the viewer's prompt, during the advertisement), the
// idle limit, no time left. Each ends the door with its status and leaves the inbox as
// it was: nothing half-typed is saved, nothing already there is touched.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>

#include <functional>
#include <string>
#include <vector>

#include "door_e2e.h"
#include "pty_terminal.h"
#include "telnet_peer.h"

namespace {

class DoorLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, mkdir(inbox.c_str(), 0755));
    // An application and a log line from an earlier caller, under the name this
    // caller's form takes.
    WriteFile(inbox + "/KR-art.APP", ArtistRecord(ArtistAnswers("earlier caller")));
    WriteFile(inbox + "/applications.log", "2025-06-01T12:00:00Z\t4\tOld\tOld Timer\tKR-art.APP\n");
    before = TakeSnapshot(inbox);
  }
  TempDir dir;
  std::string inbox = dir / "inbox";
  Snapshot before;
};

struct Hangup {
  const char* name;
  std::vector<std::string> program;
  std::function<bool(TelnetPeer&)> reach;  // types up to the moment of the hang-up
};

TEST_F(DoorLimits, AClosedConnectionEndsTheDoorAtOnceAndLeavesTheInboxAsItWas) {
  std::vector<std::string> answers = ArtistAnswers("lost");
  const Hangup cases[] = {
      {"on page 1 of a form", {"applicant"},
       [&](TelnetPeer& p) {
         std::vector<std::string> some(answers.begin(), answers.begin() + 5);
         if (!AtTheTitleMenu(p)) return false;
         p.Send(ArtistFormKeys(some, false));
         return p.WaitForTextAnywhere(answers[4]);
       }},
      {"on the last field, its answer typed", {"applicant"},
       [&](TelnetPeer& p) {
         if (!AtTheTitleMenu(p)) return false;
         p.Send(ArtistFormKeys(answers, false));
         return p.WaitForTextAnywhere(answers[23]);
       }},
      {"at the viewer's prompt, a name half typed", {"applicant", "/VIEW"},
       [&](TelnetPeer& p) {
         if (!p.WaitForTextAnywhere("ENTER PATH AND FILENAME")) return false;
         p.Send("KR-art.AP");
         return p.WaitForTextAnywhere("KR-art.AP");
       }},
      {"during the advertisement", {"boardad"},
       [&](TelnetPeer& p) {
         // Well into the animation: many frames drawn.
         return p.WaitFor([&] { return p.raw().size() > 200000; });
       }},
  };
  for (const Hangup& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetPeer peer;
    std::string drop = WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{});
    std::vector<std::string> args = {"--inbox", inbox, drop};
    args.insert(args.end(), c.program.begin(), c.program.end());
    ASSERT_TRUE(peer.Start(kDoor, args, dir.path()));
    ASSERT_TRUE(c.reach(peer)) << peer.err();
    peer.Hangup();
    EXPECT_EQ(kLinkLostStatus, peer.WaitExit()) << peer.err();
    EXPECT_EQ(Describe(before), Describe(TakeSnapshot(inbox)));
    EXPECT_TRUE(before == TakeSnapshot(inbox));
  }
}

struct Limit {
  const char* name;
  std::vector<std::string> options;
  int minutesLeft;
  int status;
  std::string goodbye;
};

TEST_F(DoorLimits, TheIdleLimitAndTheTimeLeftEndTheDoorWithAGoodbyeAndNothingSaved) {
  // Half a form typed at once, with the abbreviation: the door may still be starting
  // when the limit passes, so the test waits for nothing before it.
  std::vector<std::string> answers = ArtistAnswers("idle");
  answers.resize(6);
  const Limit cases[] = {
      {"idle for 1.2 seconds", {"--idle", "0.02"}, 60, kIdleStatus, "No key for 1 second. Goodbye."},
      {"no time left in the drop file", {}, 0, kTimeUpStatus, kTimeUpGoodbye},
  };
  for (const Limit& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetPeer peer;
    std::string drop = WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{}, c.minutesLeft);
    std::vector<std::string> args = {"--inbox", inbox};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(drop);
    args.push_back("applicant");
    ASSERT_TRUE(peer.Start(kDoor, args, dir.path()));
    peer.Send(ArtistFormKeys(answers, false));
    EXPECT_EQ(c.status, peer.WaitExit()) << peer.err();
    EXPECT_EQ(c.goodbye, LastLine(peer));
    EXPECT_EQ(Describe(before), Describe(TakeSnapshot(inbox)));
    EXPECT_TRUE(before == TakeSnapshot(inbox));
  }
}

// The time limit passes while the last field's Enter is on its way: the door is stopped
// with the whole form typed, the Enter is sent, and the door goes on only once its time
// is up. The Enter and the limit arrive together; the limit wins, and nothing is saved
// (the program never gets to the key). A stdio door on a terminal, whose DOOR.SYS gives
// the time in seconds.
TEST_F(DoorLimits, TheTimeLimitStrikingWithTheLastEnterSavesNothing) {
  constexpr int kSeconds = 30;  // the form is typed well within it, even on a loaded machine
  std::vector<std::string> answers = ArtistAnswers("late");
  PtyTerminal t(80, 25);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(t.Start(kDoor, {"--inbox", inbox, WriteDoorSys(dir.path(), Caller{}, kSeconds), "applicant"},
                      dir.path()));
  ASSERT_TRUE(AtTheTitleMenu(t));
  t.Send(ArtistFormKeys(answers, false));
  ASSERT_TRUE(t.WaitForTextAnywhere(answers[23]));
  ASSERT_LT(std::chrono::steady_clock::now(), started + std::chrono::seconds(kSeconds)) << "typed too late";
  ASSERT_EQ(0, kill(t.pid(), SIGSTOP));
  ASSERT_TRUE(t.WaitFor([&] { return ProcessState(t.pid()) == 'T'; }));
  t.Send("\r");
  // The door's time, which counts from after this test's clock started, is up.
  const auto up = started + std::chrono::seconds(kSeconds + 1);
  while (std::chrono::steady_clock::now() < up) ::poll(nullptr, 0, 100);
  ASSERT_EQ(0, kill(t.pid(), SIGCONT));
  EXPECT_EQ(kTimeUpStatus, t.WaitExit());
  EXPECT_EQ(kTimeUpGoodbye, LastLine(t));
  EXPECT_EQ(Describe(before), Describe(TakeSnapshot(inbox)));
  EXPECT_TRUE(before == TakeSnapshot(inbox));
}

}  // namespace
