// The door on standard input and output, as BBS software runs a stdio door under a
// pseudo-terminal: a DOOR32.SYS whose handle is -1 (no socket), the terminal in raw mode
// while the door runs and its modes given back whatever ends the session.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <functional>
#include <string>
#include <vector>

#include "child_exec.h"
#include "door_e2e.h"
#include "pty_terminal.h"

namespace {

class DoorStdio : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, mkdir(inbox.c_str(), 0755)); }
  TempDir dir;
  std::string inbox = dir / "inbox";
};

// Raw input while the door runs (so the caller's keys come one by one, unechoed).
void ExpectRawModes(const PtyTerminal& t) { EXPECT_EQ(0u, t.Modes().c_lflag & (ICANON | ECHO)); }

TEST_F(DoorStdio, AWholeArtistApplicationThroughAPseudoTerminalIsSavedAndLogged) {
  std::vector<std::string> answers = ArtistAnswers("tty");
  answers[0] = "Ren\xc3\xa9" "e";  // typed in UTF-8 by a UTF-8 node's caller
  std::vector<std::string> stored = answers;
  stored[0] = "Ren\x82" "e";  // kept in code page 437
  Caller who{"Tty Tim", "Tim Tester", 5};
  std::string drop = WriteDoor32Sys(dir.path(), -1, who);
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kDoor, {"--inbox", inbox, "--charset", "utf8", drop, "applicant"}, dir.path()));
  ASSERT_TRUE(AtTheTitleMenu(t));
  ExpectRawModes(t);
  t.Send(ArtistFormKeys(answers));
  ASSERT_TRUE(t.WaitFor([&] { return FileExists(inbox + "/KR-art.APP"); }));
  t.Send("\x1b");
  EXPECT_EQ(0, t.WaitExit());
  EXPECT_EQ("", t.ModesChangedSinceStart());
  EXPECT_TRUE(t.CursorVisible());

  EXPECT_EQ((std::set<std::string>{"KR-art.APP", "applications.log"}), Entries(inbox));
  EXPECT_EQ("", FirstDifference(ReadText(inbox + "/KR-art.APP"), ArtistRecord(stored)));
  auto log = LogEntries(inbox);
  ASSERT_EQ(1u, log.size());
  ASSERT_EQ(5u, log[0].size()) << log[0][0];
  EXPECT_EQ("5", log[0][1]);
  EXPECT_EQ("Tty Tim", log[0][2]);
  EXPECT_EQ("KR-art.APP", log[0][4]);
}

TEST_F(DoorStdio, AHangupInAFormEndsTheDoorWithTheModesBackAndNothingSaved) {
  std::vector<std::string> answers = ArtistAnswers("hup");
  struct Case {
    const char* name;
    bool closeTerminal;  // the terminal goes away, or only the signal comes
  };
  for (const Case& c : {Case{"SIGHUP with the terminal still there", false}, Case{"the terminal closed", true}}) {
    SCOPED_TRACE(c.name);
    PtyTerminal t(80, 25);
    std::string drop = WriteDoor32Sys(dir.path(), -1, Caller{});
    ASSERT_TRUE(t.Start(kDoor, {"--inbox", inbox, "--charset", "utf8", drop, "applicant"}, dir.path()));
    ASSERT_TRUE(AtTheTitleMenu(t));
    t.Send(ArtistFormKeys(answers, false));
    ASSERT_TRUE(t.WaitForTextAnywhere(answers[23]));
    ExpectRawModes(t);
    if (c.closeTerminal) {
      t.Hangup();
    } else {
      kill(t.pid(), SIGHUP);
    }
    EXPECT_EQ(kLinkLostStatus, t.WaitExit());
    if (!c.closeTerminal) {
      EXPECT_EQ("", t.ModesChangedSinceStart());
      EXPECT_TRUE(t.CursorVisible());
    }
    EXPECT_TRUE(Entries(inbox).empty()) << Describe(TakeSnapshot(inbox));
  }
}

// From the title menu: an artist application whose handle, René, is typed as `typed`
// (in the caller's set), saved and kept in code page 437; then the door is left.
void ApplyAsRenee(PtyTerminal& t, const std::string& inbox, const std::string& typed) {
  std::vector<std::string> answers = ArtistAnswers("set");
  answers[0] = typed;
  std::vector<std::string> stored = answers;
  stored[0] = "Ren\x82" "e";
  t.Send(ArtistFormKeys(answers));
  ASSERT_TRUE(t.WaitFor([&] { return FileExists(inbox + "/KR-art.APP"); }));
  t.Send("\x1b");
  EXPECT_EQ(0, t.WaitExit());
  EXPECT_EQ("", FirstDifference(ReadText(inbox + "/KR-art.APP"), ArtistRecord(stored)));
}

// Without a BBS and without --charset, as sshd's ForceCommand runs the door: the
// caller's terminal decides the characters, whatever the locale sshd hands over. A
// terminal that answers nothing, or answers as an ordinary one does, gets UTF-8; a BBS
// terminal program (the CTerm answer) code page 437; --charset wins over either. The
// title picture's half blocks show which set is drawn in, and the keys are read in the
// same set: a name typed with an accent in it is kept as that letter.
TEST_F(DoorStdio, WithoutACharsetTheCallersTerminalChoosesIt) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* lang;
    std::string answer;  // "" for none
    bool utf8;
  };
  const std::string cterm = "\x1b[=67;84;101;114;109;1;100c";  // a CTerm too old for sixel
  const Case cases[] = {
      {"no answer, a plain locale", {}, "C", "", true},
      {"an ordinary terminal's answer", {}, "C", "\x1b[?62;22c", true},
      {"a CTerm, in a UTF-8 locale", {}, "C.UTF-8", cterm, false},
      {"--charset cp437 over a terminal that answers nothing", {"--charset", "cp437"}, "C.UTF-8", "", false},
      {"--charset utf8 over a CTerm", {"--charset=utf8"}, "C", cterm, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string in = d / "inbox";
    ASSERT_EQ(0, mkdir(in.c_str(), 0755));
    std::vector<std::string> args = {"--caller", "stdio", "--inbox", in};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("applicant");
    PtyTerminal t(80, 25, false);
    // A terminal that answers is waited for as long as it takes (the wait ends with the
    // answer), so a loaded machine cannot make the answer late.
    ASSERT_TRUE(t.Start(kDoor, args, d.path(),
                        {{"LANG", c.lang}, {"LC_ALL", ""}, {"LC_CTYPE", ""}, {"MORVA_TERM_CHARSET", ""},
                         {"MORVA_TERM_QUERY_MS", c.answer.empty() ? "200" : "10000"}}));
    ASSERT_TRUE(t.WaitFor([&] { return t.raw().find("\x1b[c") != std::string::npos; }));
    if (!c.answer.empty()) {
      t.Send(c.answer);
      t.AnswerQueries();
    }
    ASSERT_TRUE(AtTheTitleMenu(t));
    const std::string halfBlock = c.utf8 ? "\xe2\x96\x80" : "\xdf";
    ASSERT_TRUE(t.WaitFor([&] { return t.raw().find(halfBlock) != std::string::npos; }));
    EXPECT_EQ(std::string::npos, t.raw().find(c.utf8 ? "\xdf" : "\xe2\x96\x80"));
    ApplyAsRenee(t, in, c.utf8 ? "Ren\xc3\xa9" "e" : "Ren\x82" "e");
  }
}

// A BBS terminal program whose answer comes after the door's wait for it (a far caller
// over ssh): the title already drawn in UTF-8 is drawn again in code page 437, and the
// keys are read as code page 437 from then on.
TEST_F(DoorStdio, ABbsTerminalsLateAnswerRedrawsInCodePage437) {
  PtyTerminal t(80, 25, false);
  ASSERT_TRUE(t.Start(kDoor, {"--caller", "stdio", "--inbox", inbox, "applicant"}, dir.path(),
                      {{"MORVA_TERM_QUERY_MS", "200"}, {"MORVA_TERM_CHARSET", ""}}));
  ASSERT_TRUE(AtTheTitleMenu(t));
  // Drawn, so the wait is over: the answer is late whatever the machine's load.
  ASSERT_TRUE(t.WaitFor([&] { return t.raw().find("\xe2\x96\x80") != std::string::npos; }));
  const size_t before = t.raw().size();
  t.Send("\x1b[=67;84;101;114;109;1;100c");
  ASSERT_TRUE(t.WaitFor([&] { return t.raw().find("\xdf", before) != std::string::npos; }));
  // What was on its way before the answer was read may still be UTF-8; nothing after.
  const size_t redrawn = t.raw().find("\xdf", before);
  ApplyAsRenee(t, inbox, "Ren\x82" "e");
  EXPECT_EQ(std::string::npos, t.raw().find("\xe2\x96\x80", redrawn));
}

struct TimeLeft {
  const char* name;
  std::function<std::string(const std::string& dir)> write;
};

TEST_F(DoorStdio, TwoSecondsLeftEndTheDoorWithAGoodbyeTheModesBackAndNothingSaved) {
  std::vector<std::string> answers = ArtistAnswers("late");
  const TimeLeft cases[] = {
      {"DOOR.SYS, seconds on line 18", [](const std::string& d) { return WriteDoorSys(d, Caller{}, 2); }},
      {"CHAIN.TXT, seconds on line 16", [](const std::string& d) { return WriteChainTxt(d, Caller{}, 2); }},
  };
  for (const TimeLeft& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    PtyTerminal t(80, 25);
    ASSERT_TRUE(t.Start(kDoor, {"--inbox", inbox, "--charset", "utf8", c.write(d.path()), "applicant"}, d.path()));
    // Half a form typed at once (the door may still be starting when the time is up,
    // so the test waits for nothing before it).
    answers.resize(6);
    t.Send(ArtistFormKeys(answers, false));
    EXPECT_EQ(kTimeUpStatus, t.WaitExit());
    EXPECT_EQ(kTimeUpGoodbye, LastLine(t));
    EXPECT_EQ("", t.ModesChangedSinceStart());
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_TRUE(Entries(inbox).empty()) << Describe(TakeSnapshot(inbox));
  }
}

// Output through a pipe (a logging or throttling wrapper) with nothing that answers the
// questions: after their time-out the picture is drawn all the same, in the tier for a
// terminal that said nothing (16-colour blocks), never dropped for want of answers.
TEST_F(DoorStdio, ThroughPipesWithNoAnswersTheTitlePictureIsStillDrawn) {
  std::string drop = WriteDoor32Sys(dir.path(), -1, Caller{});
  int in[2], out[2];
  ASSERT_EQ(0, pipe2(in, O_CLOEXEC));
  ASSERT_EQ(0, pipe2(out, O_CLOEXEC));
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    SetTestTerminalEnvironment();
    ExecChild(kDoor, {"--inbox", inbox, drop, "applicant"}, {{"MORVA_TERM_STATS", "1"}});
  }
  close(in[0]);
  close(out[1]);
  std::string got;
  // Code page 437's half blocks (the door's default characters) and the menu's words.
  auto blocks = [&] { return std::count(got.begin(), got.end(), '\xDF') + std::count(got.begin(), got.end(), '\xDC'); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while ((blocks() < 1000 || got.find("M U S I C I A N") == std::string::npos) &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char buf[65536];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_GE(blocks(), 1000);
  EXPECT_NE(std::string::npos, got.find("M U S I C I A N"));
  ASSERT_EQ(1, write(in[1], "\x1b", 1));
  close(in[1]);
  // The rest is read so that the door is never blocked on a full pipe.
  char buf[65536];
  while (read(out[0], buf, sizeof buf) > 0) {
  }
  close(out[0]);
  int status = -1;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  // Escape on the menu, or the input's end after it: the door ends either way.
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

// The caller's rate in each drop file's layout decides the tier: below 19,200 bit/s the
// title menu's words without the picture; a tier given on the command line wins.
struct RateCase {
  const char* name;
  const char* file;
  std::vector<std::string> lines;
  std::vector<std::string> options;
  bool picture;  // half blocks drawn
};

TEST_F(DoorStdio, TheCallersRateFromTheDropFileChoosesTheTier) {
  const std::vector<std::string> door32 = {"0", "-1", "RATE", "BBS", "1", "Jo Tester", "Zephyr", "20", "60", "1", "1"};
  std::vector<std::string> doorSys(52, "0");
  doorSys[0] = "COM1:";
  doorSys[1] = "RATE";
  doorSys[9] = "Jo Tester";
  doorSys[17] = "3600";
  doorSys[19] = "GR";
  const std::vector<std::string> dorInfo = {"BBS", "SYS", "OP", "COM1", "RATE", "0", "JO", "TESTER", "Town", "1",
                                            "20", "60", "-1"};
  auto with = [](std::vector<std::string> lines, const std::string& rate) {
    for (std::string& l : lines)
      if (l == "RATE") l = rate;
    return lines;
  };
  const RateCase cases[] = {
      {"DOOR32.SYS at 2,400", "DOOR32.SYS", with(door32, "2400"), {}, false},
      {"DOOR32.SYS at 38,400", "DOOR32.SYS", with(door32, "38400"), {}, true},
      {"DOOR.SYS at 9,600", "DOOR.SYS", with(doorSys, "9600"), {}, false},
      {"DOOR.SYS at 9,600, --graphics blocks16", "DOOR.SYS", with(doorSys, "9600"), {"--graphics", "blocks16"}, true},
      {"DORINFO1.DEF at 2,400", "DORINFO1.DEF", with(dorInfo, "2400 BAUD,N,8,1"), {}, false},
      {"DORINFO1.DEF at 19,200", "DORINFO1.DEF", with(dorInfo, "19200 BAUD,N,8,1"), {}, true},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    std::string text;
    for (const std::string& l : c.lines) text += l + "\r\n";
    WriteFile(d / c.file, text);
    std::vector<std::string> args = {"--inbox", inbox, "--charset", "utf8"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(d / c.file);
    args.push_back("applicant");
    PtyTerminal t(80, 25);
    ASSERT_TRUE(t.Start(kDoor, args, d.path()));
    ASSERT_TRUE(t.WaitForText(24, "M U S I C I A N"));
    // The upper half block, of which the picture is made (the credits after it have
    // them too: only the menu's bytes are looked at).
    if (c.picture) {
      EXPECT_TRUE(t.WaitFor([&] { return t.raw().find("\xe2\x96\x80") != std::string::npos; }));
    }
    EXPECT_EQ(c.picture, t.raw().find("\xe2\x96\x80") != std::string::npos);
    t.Send("\x1b");
    EXPECT_EQ(0, t.WaitExit());
  }
}

}  // namespace
