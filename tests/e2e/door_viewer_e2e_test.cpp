// The viewer behind the door reads only the inbox: whatever a caller types at its prompt,
// a file outside (or in a directory below) is refused with runtime error 3 before it is
// opened, and its content never reaches the caller.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door_e2e.h"
#include "telnet_peer.h"

namespace {

// A record whose handle is `marker`: seen on the viewer's first page when it is read.
std::string MarkedRecord(const std::string& marker) {
  std::vector<std::string> answers = ArtistAnswers("view", "VW");
  answers[0] = marker;
  return ArtistRecord(answers);
}

class DoorViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, mkdir(inbox.c_str(), 0755));
    ASSERT_EQ(0, mkdir((inbox + "/sub").c_str(), 0755));
    WriteFile(dir / "x.APP", MarkedRecord(kSecret));
    WriteFile(inbox + "/sub/AB-art.APP", MarkedRecord(kSecret));
    WriteFile(inbox + "/GOOD.APP", MarkedRecord(kVisible));
    ASSERT_EQ(0, symlink("../x.APP", (inbox + "/OUT.APP").c_str()));
    ASSERT_EQ(0, symlink((dir / "x.APP").c_str(), (inbox + "/ABS.APP").c_str()));
    ASSERT_EQ(0, symlink("GOOD.APP", (inbox + "/NEAR.APP").c_str()));
  }
  // Starts the viewer behind the door and types `path` at its prompt.
  void View(TelnetPeer& peer, const std::string& path) {
    std::string drop = WriteDoor32Sys(dir.path(), kDoorSocketFd, Caller{});
    ASSERT_TRUE(peer.Start(kDoor, {"--inbox", inbox, drop, "applicant", "/VIEW"}, dir.path()));
    ASSERT_TRUE(peer.WaitForTextAnywhere("ENTER PATH AND FILENAME")) << peer.err();
    peer.Send(path + "\r");
  }
  const std::string kSecret = "OUTSIDE SECRET";
  const std::string kVisible = "INBOX VISIBLE";
  TempDir dir;
  std::string inbox = dir / "inbox";
};

TEST_F(DoorViewer, FilesInTheInboxAreShownByNameOrByALinkWithinIt) {
  for (const char* name : {"GOOD.APP", "good.app", "NEAR.APP"}) {
    SCOPED_TRACE(name);
    TelnetPeer peer;
    View(peer, name);
    EXPECT_TRUE(peer.WaitForText(16, kVisible)) << peer.RowText(16);
    peer.Send("\x1b");
    EXPECT_EQ(0, peer.WaitExit()) << peer.err();
  }
}

TEST_F(DoorViewer, APathLeavingTheInboxIsRefusedWith3AndNothingIsRead) {
  const std::string refused[] = {
      dir / "x.APP",     // absolute
      "..\\x.APP",       // up, the DOS way
      "../x.APP",        // up
      "sub/AB-art.APP",  // a directory part, even one inside the inbox
      "sub\\AB-art.APP",
      "C:x.APP",   // a drive
      "OUT.APP",   // a link whose target leaves the inbox
      "ABS.APP",   // a link to an absolute path
  };
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    TelnetPeer peer;
    View(peer, path);
    EXPECT_EQ(3, peer.WaitExit()) << peer.err();
    // The caller sees the report under the prompt; the BBS's log gets it too.
    bool shown = false;
    for (int row = 6; row <= 25; ++row) shown |= peer.RowText(row).find("Runtime error 3 at ") == 0;
    EXPECT_TRUE(shown) << peer.RowText(7);
    EXPECT_EQ(0u, peer.err().find("Runtime error 3 at ")) << peer.err();
    EXPECT_EQ(std::string::npos, peer.data().find(kSecret));
  }
}

}  // namespace
