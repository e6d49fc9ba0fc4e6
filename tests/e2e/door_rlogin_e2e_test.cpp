// An rlogin caller of the door without a BBS (`--caller rlogin`, the socket on standard
// input as inetd and systemd's Accept=yes hand it over): what the opening's terminal
// field tells counts as it does from a BBS. The speed is a drop file's rate (the text
// tier below 19,200 bit/s) and the terminal type a telnet client's (what 127 is).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "door_e2e.h"
#include "telnet_peer.h"

namespace {

class DoorRlogin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, mkdir(inbox.c_str(), 0755)); }
  // Starts the door for `program` and sends the opening with `terminal` (TYPE[/SPEED])
  // as a door network's client does; the door's zero byte has answered it.
  void Start(TelnetPeer& peer, const std::string& terminal, const std::vector<std::string>& program) {
    peer.SetTelnet(false);
    peer.OnStandardInput();
    std::vector<std::string> args = {"--caller", "rlogin", "--inbox", inbox};
    args.insert(args.end(), program.begin(), program.end());
    ASSERT_TRUE(peer.Start(kDoor, args, dir.path()));
    peer.SendRaw(std::string("\0secret\0[KEL]Kermit\0", 20) + terminal + std::string(1, '\0'));
    ASSERT_TRUE(peer.WaitFor([&] { return !peer.raw().empty(); })) << peer.err();
    ASSERT_EQ('\0', peer.raw()[0]);
  }
  TempDir dir;
  std::string inbox = dir / "inbox";
};

// The title menu's picture is made of upper half blocks (code page 437's 223): drawn
// at 19,200 bit/s and up, or with no speed told, and left out below.
TEST_F(DoorRlogin, TheOpeningsSpeedChoosesTheTier) {
  struct Case {
    const char* terminal;
    bool picture;
  };
  for (const Case& c : {Case{"ansi/9600", false}, Case{"ansi/2400", false}, Case{"ansi/19200", true},
                        Case{"ansi/38400", true}, Case{"ansi", true}}) {
    SCOPED_TRACE(c.terminal);
    TelnetPeer peer;
    Start(peer, c.terminal, {"applicant"});
    ASSERT_TRUE(peer.WaitForText(24, "M U S I C I A N")) << peer.err();
    if (c.picture) {
      EXPECT_TRUE(peer.WaitFor([&] { return peer.raw().find('\xdf') != std::string::npos; }));
    }
    EXPECT_EQ(c.picture, peer.raw().find('\xdf') != std::string::npos);
    peer.Send("\x1b");
    EXPECT_EQ(0, peer.WaitExit()) << peer.err();
  }
}

// As with a telnet client's type: 127 is Delete from a BBS terminal program (which
// sends 8 for Backspace; the viewer's line input has no use for Delete), Backspace
// from any other.
TEST_F(DoorRlogin, TheOpeningsTerminalTypeDecidesWhat127Is) {
  struct Case {
    const char* terminal;
    const char* is;  // what 127 is
  };
  for (const Case& c : {Case{"ANSI-BBS/38400", "Delete"}, Case{"syncterm/115200", "Delete"},
                        Case{"xterm/38400", "Backspace"}}) {
    SCOPED_TRACE(c.terminal);
    TelnetPeer peer;
    Start(peer, c.terminal, {"applicant", "/view"});
    EXPECT_EQ(c.is, What127Is(peer)) << peer.RowText(5) << peer.err();
  }
}

}  // namespace
