// The door over a telnet socket, end to end: morvadoor started as a BBS starts a socket
// door (its end of a socket pair at the descriptor a DOOR32.SYS names), a telnet caller
// on the other end who answers the negotiation and types, and what the door leaves in
// the inbox read back byte for byte.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "door_e2e.h"
#include "telnet_peer.h"

namespace {

std::string Show(const std::vector<TelnetCommand>& commands) {
  std::string out;
  for (const TelnetCommand& c : commands) {
    out += "[" + std::to_string(c.command) + " " + std::to_string(c.option);
    for (char b : c.payload) out += " " + std::to_string(static_cast<uint8_t>(b));
    out += "] ";
  }
  return out;
}

// The door's commands when the caller answers as a character-mode client does: the
// opening, then, after the caller's WILL TERMINAL-TYPE, the request for the type.
const std::vector<TelnetCommand> kDoorOpening = {
    {251, 1, ""}, {251, 3, ""}, {253, 31, ""}, {253, 24, ""}, {250, 24, "\x01"}};

class DoorSocket : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, mkdir(inbox.c_str(), 0755)); }
  std::vector<std::string> Args(const std::string& drop, std::vector<std::string> program,
                                std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"--inbox", inbox};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(drop);
    args.insert(args.end(), program.begin(), program.end());
    return args;
  }
  TempDir dir;
  std::string inbox = dir / "inbox";
};

TEST_F(DoorSocket, OpensWithTheNegotiationAndRefusesWhatItDoesNotDo) {
  TelnetPeer peer;
  std::string drop = WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{});
  ASSERT_TRUE(peer.Start(kDoor, Args(drop, {"applicant"}), dir.path()));
  ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
  // The very first bytes: WILL ECHO, WILL SUPPRESS-GO-AHEAD, DO NAWS, DO TERMINAL-TYPE.
  const std::string opening = "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x1f\xff\xfd\x18";
  EXPECT_EQ(opening, peer.raw().substr(0, opening.size()));
  EXPECT_EQ(Show(kDoorOpening), Show(peer.commands()));

  // The caller asks for what the door does not do, offers to echo itself (two echoing
  // sides would echo forever), repeats a request already agreed, and sends a
  // subnegotiation of an option never negotiated (compression): refusals, once each,
  // nothing for the repeat, nothing for the stray subnegotiation.
  static const char kProbes[] =
      "\xff\xfd\x22"                  // DO LINEMODE
      "\xff\xfb\x27"                  // WILL NEW-ENVIRON
      "\xff\xfb\x01"                  // WILL ECHO
      "\xff\xfd\x01"                  // DO ECHO, agreed already
      "\xff\xfa\x56\x01\x02\xff\xf0"  // SB COMPRESS2 ... SE
      "\xff\xf1";                      // NOP
  peer.SendRaw(std::string(kProbes, sizeof kProbes - 1));
  // Escape still ends the program: the input goes on being read after all that.
  peer.Send("\x1b");
  EXPECT_EQ(0, peer.WaitExit()) << peer.err();
  std::vector<TelnetCommand> want = kDoorOpening;
  want.push_back({252, 0x22, ""});  // WONT LINEMODE
  want.push_back({254, 0x27, ""});  // DONT NEW-ENVIRON
  want.push_back({254, 0x01, ""});  // DONT ECHO
  EXPECT_EQ(Show(want), Show(peer.commands()));
  EXPECT_EQ(0, peer.protocolErrors());
  EXPECT_EQ("", peer.out());  // the caller's screen went over the socket, nothing elsewhere
}

struct EnterCase {
  const char* name;
  TelnetPeer::Enter enter;
};

TEST_F(DoorSocket, AWholeArtistApplicationTypedOverTelnetIsSavedByteForByteAndLogged) {
  std::vector<std::string> answers = ArtistAnswers("sock");
  // Byte 255 (a no-break space in code page 437) goes over telnet as IAC IAC.
  answers[0] = "Ab\xff" "cd\xff\xff";
  answers[6] = "\xff";
  Caller who{"Z\x82ro", "Jo Tester", 3};  // an alias in code page 437
  const std::string want = ArtistRecord(answers);

  // The same keys under the headless frontend give the same record.
  TempDir headless;
  RunResult h = RunHeadless(kApplicant, {}, ArtistFormScript(answers) + "key Esc\n", headless.path());
  ASSERT_EQ(0, h.status) << h.err;
  EXPECT_EQ("", FirstDifference(ReadText(headless / "KR-art.APP"), want));

  const EnterCase cases[] = {{"Enter as CR NUL", TelnetPeer::Enter::CrNul}, {"Enter as CR LF", TelnetPeer::Enter::CrLf}};
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    std::string box = d / "inbox";
    ASSERT_EQ(0, mkdir(box.c_str(), 0755));
    TelnetPeer peer;
    peer.SetEnter(c.enter);
    std::string drop = WriteDoor32Sys(d.path(), kDoorSocketFd, who);
    ASSERT_TRUE(peer.Start(kDoor, {"--inbox", box, drop, "applicant"}, d.path()));
    ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
    peer.Send(ArtistFormKeys(answers));
    ASSERT_TRUE(peer.WaitFor([&] { return FileExists(box + "/KR-art.APP"); })) << peer.err();
    peer.Send("\x1b");
    EXPECT_EQ(0, peer.WaitExit()) << peer.err();

    EXPECT_EQ((std::set<std::string>{"KR-art.APP", "applications.log"}), Entries(box));
    EXPECT_EQ("", FirstDifference(ReadText(box + "/KR-art.APP"), want));
    // The 255s the form echoed came doubled: no stray command among the door's.
    EXPECT_EQ(Show(kDoorOpening), Show(peer.commands()));
    EXPECT_EQ(0, peer.protocolErrors());

    auto log = LogEntries(box);
    ASSERT_EQ(1u, log.size());
    ASSERT_EQ(5u, log[0].size()) << log[0][0];
    EXPECT_TRUE(IsLogTime(log[0][0])) << log[0][0];
    EXPECT_EQ("3", log[0][1]);
    EXPECT_EQ("Z\xc3\xa9ro", log[0][2]);  // the alias in UTF-8
    EXPECT_EQ("Jo Tester", log[0][3]);
    EXPECT_EQ("KR-art.APP", log[0][4]);
  }
}

// A BBS's caller saving into a full inbox: the program reports the failed save as it
// reports any, the caller gets one line why under it, the log a line of the refusal,
// and the inbox stays as it was.
TEST_F(DoorSocket, AFullInboxRefusesTheSaveWithALineAndLogsIt) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int status;
    std::string field;
  } cases[] = {
      {"applications held", {"--max-applications", "1"}, 5, "refused:max-applications"},
      {"free space", {"--min-free-mb", "1000000000"}, 101, "refused:min-free-mb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    const std::string box = d / "inbox";
    ASSERT_EQ(0, mkdir(box.c_str(), 0755));
    WriteFile(box + "/AB-cod.APP", "held");
    const Snapshot before = TakeSnapshot(box);
    TelnetPeer peer;
    std::vector<std::string> args = {"--inbox", box};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(WriteDoor32Sys(d.path(), kDoorSocketFd, Caller{}));
    args.push_back("applicant");
    ASSERT_TRUE(peer.Start(kDoor, args, d.path()));
    ASSERT_TRUE(AtTheTitleMenu(peer)) << peer.err();
    peer.Send(ArtistFormKeys(ArtistAnswers("full")));
    EXPECT_EQ(c.status, peer.WaitExit()) << peer.err();
    EXPECT_TRUE(peer.WaitForTextAnywhere("Runtime error " + std::to_string(c.status) + " at SaveApplication."));
    EXPECT_EQ("Not saved: the inbox is full. Please call again later.", LastLine(peer));
    const auto log = LogEntries(box);
    ASSERT_EQ(1u, log.size());
    ASSERT_EQ(7u, log[0].size()) << log[0][0];
    EXPECT_TRUE(IsLogTime(log[0][0])) << log[0][0];
    EXPECT_EQ((std::vector<std::string>{"1", "Zephyr", "Jo Tester", "KR-art.APP", "", c.field}),
              std::vector<std::string>(log[0].begin() + 1, log[0].end()));
    Snapshot after = TakeSnapshot(box);
    after.files.erase(std::remove_if(after.files.begin(), after.files.end(),
                                     [](const auto& f) { return f.first == "applications.log"; }),
                      after.files.end());
    EXPECT_EQ(before, after) << Describe(after);
  }
}

TEST_F(DoorSocket, TwoNodesSavingTheSameNameAtOnceKeepBoth) {
  const Caller callers[2] = {{"Alpha", "Ann One", 1}, {"Bravo", "Bob Two", 2}};
  std::vector<std::string> answers[2] = {ArtistAnswers("node one", "AB"), ArtistAnswers("node two", "AB")};
  TempDir homes[2];
  TelnetPeer peers[2];
  for (int i = 0; i < 2; ++i) {
    std::string drop = WriteDoor32Sys(homes[i].path(), kDoorSocketFd, callers[i]);
    ASSERT_TRUE(peers[i].Start(kDoor, Args(drop, {"applicant"}), homes[i].path()));
    ASSERT_TRUE(AtTheTitleMenu(peers[i])) << peers[i].err();
    peers[i].Send(ArtistFormKeys(answers[i], false));
  }
  // Both wait on the last field with its answer typed: the next Enter saves. Both doors
  // are stopped, each is given its Enter, and both go on at the same moment: their saves
  // start together and race for the name (on two cores, side by side). Whether they
  // interleave inside the save is up to the scheduler: the inbox lock's own proof is the
  // gated test of twelve processes in dos_inbox_test.cpp; this one shows two whole
  // doors racing keep both records, each logged with its node.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(peers[i].WaitForTextAnywhere(answers[i][23])) << peers[i].err();
  EXPECT_TRUE(Entries(inbox).empty());
  for (TelnetPeer& p : peers) ASSERT_EQ(0, kill(p.pid(), SIGSTOP));
  for (TelnetPeer& p : peers) ASSERT_TRUE(p.WaitFor([&] { return ProcessState(p.pid()) == 'T'; }));
  peers[0].Send("\r");
  peers[1].Send("\r");
  for (TelnetPeer& p : peers) kill(p.pid(), SIGCONT);
  // Both callers' screens are kept up with (their doors wait for the terminal's answers).
  ASSERT_TRUE(peers[0].WaitFor([&] {
    peers[1].Pump(0);
    return Entries(inbox).size() == 3;
  })) << Describe(TakeSnapshot(inbox));
  for (TelnetPeer& p : peers) {
    p.Send("\x1b");
    EXPECT_EQ(0, p.WaitExit()) << p.err();
  }

  EXPECT_EQ((std::set<std::string>{"AB-art.APP", "AB-art-2.APP", "applications.log"}), Entries(inbox));
  // Each file holds one node's record whole; between them, both records.
  std::string first = ReadText(inbox + "/AB-art.APP"), second = ReadText(inbox + "/AB-art-2.APP");
  const std::string want[2] = {ArtistRecord(answers[0]), ArtistRecord(answers[1])};
  bool oneThenTwo = first == want[0] && second == want[1], twoThenOne = first == want[1] && second == want[0];
  EXPECT_TRUE(oneThenTwo || twoThenOne) << FirstDifference(first, want[0]) << " / " << FirstDifference(first, want[1]);
  // The log names each file with the node whose record it is.
  auto log = LogEntries(inbox);
  ASSERT_EQ(2u, log.size());
  for (const auto& entry : log) {
    ASSERT_EQ(5u, entry.size()) << entry[0];
    int node = entry[1] == "1" ? 0 : 1;
    EXPECT_EQ(callers[node].alias, entry[2]);
    EXPECT_EQ("", FirstDifference(ReadText(inbox + "/" + entry[4]), want[node]))
        << entry[4] << " logged for node " << entry[1];
  }
  EXPECT_NE(log[0][4], log[1][4]);
}

struct BadDrop {
  const char* name;
  std::string file;     // the drop file's name; its content below
  std::string content;  // empty: the file is not there
  std::string where;    // what the message names: the file, and its line
};

TEST_F(DoorSocket, AMalformedDropFileEndsWithOneLineAndSendsTheCallerNothing) {
  auto door32 = [](const std::string& line1, const std::string& line9, const std::string& line11) {
    return line1 + "\r\n7\r\n115200\r\nTest BBS\r\n1\r\nJo Tester\r\nZephyr\r\n100\r\n" + line9 + "\r\n1\r\n" +
           line11 + "\r\n";
  };
  std::string doorSys;
  for (int i = 1; i <= 52; ++i) doorSys += (i == 1 ? "COM0:" : i == 18 ? "plenty" : "0") + std::string("\r\n");
  const BadDrop cases[] = {
      {"comm type not a number", "DOOR32.SYS", door32("telnet", "60", "1"), "DOOR32.SYS:1:"},
      {"node not a number, on the last line", "door32.sys", door32("2", "60", "x1"), "door32.sys:11:"},
      {"time left not a number", "DOOR32.SYS", door32("2", "lots", "1"), "DOOR32.SYS:9:"},
      {"DOOR.SYS seconds left not a number", "DOOR.SYS", doorSys, "DOOR.SYS:18:"},
      {"no drop file at all", "DOOR32.SYS", "", "DOOR32.SYS"},
  };
  for (const BadDrop& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    std::string path = d / c.file;
    if (!c.content.empty()) WriteFile(path, c.content);
    TelnetPeer peer;
    ASSERT_TRUE(peer.Start(kDoor, {"--inbox", d.path(), path, "applicant"}, d.path()));
    EXPECT_EQ(kDropFileStatus, peer.WaitExit());
    std::string err = peer.err();
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_EQ('\n', err.empty() ? 0 : err.back()) << err;
    EXPECT_NE(std::string::npos, err.find(d.path() + "/" + c.where)) << err;
    EXPECT_EQ("", peer.raw());  // not even the negotiation
    EXPECT_EQ("", peer.out());
    std::set<std::string> left;
    if (!c.content.empty()) left.insert(c.file);
    EXPECT_EQ(left, Entries(d.path())) << "nothing but the drop file";
  }
}

}  // namespace

namespace {

// A caller who types a whole form before the title menu shows: the keys come while the
// door asks the terminal what it is, and reach the key decoder all at once, far more
// than its buffer holds. None is lost.
// The door's own outcomes before any caller is served each have a status of their own,
// in the sysexits range (a program's own are 0, 2-5, 100-101 and 255), and --help lists
// every status there is.
TEST_F(DoorSocket, TheDoorsOwnOutcomesHaveStatusesNoProgramUses) {
  const std::string drop = WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{});
  WriteFile(dir / "a-file", "");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"an unknown option", {"--colour", "red", drop, "applicant"}, kUsageStatus},
      {"no program", {drop}, kUsageStatus},
      {"no drop file", {"--inbox", inbox, dir / "NOPE.SYS", "applicant"}, kDropFileStatus},
      {"an inbox that is missing", {"--inbox", dir / "missing", drop, "applicant"}, kInboxStatus},
      {"an inbox that is a file", {"--inbox", dir / "a-file", drop, "applicant"}, kInboxStatus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetPeer peer;
    ASSERT_TRUE(peer.Start(kDoor, c.args, dir.path()));
    EXPECT_EQ(c.status, peer.WaitExit()) << peer.err();
    EXPECT_EQ("", peer.raw());
    const std::string err = peer.err();
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
  }
  TelnetPeer help;
  ASSERT_TRUE(help.Start(kDoor, {"--help"}, dir.path()));
  EXPECT_EQ(0, help.WaitExit());
  const std::string text = help.out();
  EXPECT_EQ("", help.err());
  for (int status : {0, 255, kUsageStatus, kDropFileStatus, 71, kInboxStatus, kLinkLostStatus, kIdleStatus,
                     kTimeUpStatus}) {
    EXPECT_NE(std::string::npos, text.find("\n  " + std::to_string(status))) << status << " is not listed:\n" << text;
  }
  for (const char* item : {"--inbox", "--charset", "--idle", "--help", "TERM", "MORVA_TERM_GRAPHICS", "Ctrl+C"})
    EXPECT_NE(std::string::npos, text.find(item)) << item;
}

TEST_F(DoorSocket, KeysTypedBeforeTheFirstScreenAreAllKept) {
  std::vector<std::string> answers = ArtistAnswers("ahead");
  TelnetPeer peer;
  std::string drop = WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{});
  ASSERT_TRUE(peer.Start(kDoor, Args(drop, {"applicant"}), dir.path()));
  peer.Send(ArtistFormKeys(answers));
  ASSERT_TRUE(peer.WaitFor([&] { return FileExists(inbox + "/KR-art.APP"); })) << peer.RowText(20);
  EXPECT_EQ("", FirstDifference(ReadText(inbox + "/KR-art.APP"), ArtistRecord(answers)));
  peer.Send("\x1b");
  EXPECT_EQ(0, peer.WaitExit()) << peer.err();
}

// The caller's terminal type decides what 127 is: Delete from a BBS terminal program
// (which sends 8 for Backspace; the viewer's line input has no use for Delete),
// Backspace from any other.
TEST_F(DoorSocket, TheCallersTerminalTypeDecidesWhat127Is) {
  struct Case {
    const char* type;
    const char* is;  // what 127 is
  };
  for (const Case& c : {Case{"ANSI-BBS", "Delete"}, Case{"SyncTERM", "Delete"}, Case{"XTERM", "Backspace"}}) {
    SCOPED_TRACE(c.type);
    TelnetPeer peer;
    peer.SetTerminalType(c.type);
    std::string drop = WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{});
    ASSERT_TRUE(peer.Start(kDoor, Args(drop, {"applicant", "/view"}), dir.path()));
    EXPECT_EQ(c.is, What127Is(peer)) << peer.RowText(5) << peer.err();
  }
}

}  // namespace
