// Drop files as BBS software writes them, with the traps seen in the wild, and the
// malformed ones a door must refuse with the file and line named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "drop_file.h"
#include "program_runner.h"
#include "terminal_options.h"

namespace {

// Lines joined with CR LF, and a CR LF after the last.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The same with LF alone.
std::string Lf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

std::vector<std::string> Door32(const std::string& comm, const std::string& handle, const std::string& minutes,
                                const std::string& emulation = "1", const std::string& node = "3") {
  return {comm, handle, "38400", "Mystic BBS 1.12", "42", "Karl R\x82" "e", "Kermit", "20", minutes, emulation, node};
}

// A DOOR.SYS of 52 lines with the given values on the lines a door reads.
std::vector<std::string> DoorSys(const std::string& port, const std::string& seconds, const std::string& graphics,
                                 const std::string& screen = "25", size_t count = 52) {
  std::vector<std::string> l(52, "x");
  l[0] = port;
  l[3] = "2";
  l[9] = "Karl Ree";
  l[17] = seconds;
  l[18] = "1";
  l[19] = graphics;
  l[20] = screen;
  l[35] = "Kermit";
  l.resize(count);
  return l;
}

std::vector<std::string> DorInfo(const std::string& port, const std::string& graphics, const std::string& minutes) {
  return {"KELMIRR", "SYS", "OP", port, "38400 BAUD,N,8,1", "0", "KARL", "REE", "Oslo", graphics, "20", minutes, "-1"};
}

std::vector<std::string> Chain(const std::string& lines, const std::string& ansi, const std::string& seconds,
                               size_t count = 23) {
  std::vector<std::string> l = {"7", "Kermit", "Karl Ree", "", "33", "M", "0", "01/01/99", "80", lines, "20", "0",
                                "0", ansi, "1", seconds, "g", "d", "l", "0", "1", "KELMIRR", "The Sysop"};
  l.resize(count);
  return l;
}

struct Good {
  std::string name;
  std::string bytes;
  DropFileFormat format;
  DoorComm comm;
  int handle, node, seconds;
  bool ansi;
  int screenLines;
  std::string alias, realName, bbsName;
};

TEST(DropFile, ReadsEachLayoutAndItsTraps) {
  const std::string karl = "Karl R\x82" "e";
  const Good cases[] = {
      // DOOR32.SYS: a telnet socket, CR LF and LF, a name in any case.
      {"DOOR32.SYS", CrLf(Door32("2", "7", "45")), DropFileFormat::Door32Sys, DoorComm::Telnet, 7, 3, 45 * 60, true,
       0, "Kermit", karl, ""},
      {"door32.sys", Lf(Door32("2", "7", "45")), DropFileFormat::Door32Sys, DoorComm::Telnet, 7, 3, 45 * 60, true, 0,
       "Kermit", karl, ""},
      {"/bbs/node3/Door32.Sys", Lf(Door32("0", "0", "10", "0", "1")), DropFileFormat::Door32Sys, DoorComm::Local, 0,
       1, 600, false, 0, "Kermit", karl, ""},
      // The last line without its line end, blanks around numbers and after names.
      {"DOOR32.SYS", "2\r\n 9 \r\n38400\r\nx\r\n1\r\nKarl  \r\n\tKermit \r\n1\r\n60\t\r\n1\r\n12", DropFileFormat::Door32Sys,
       DoorComm::Telnet, 9, 12, 3600, true, 0, "\tKermit", "Karl", ""},
      // Traps: a handle of -1; seconds in the minutes line (over a day of minutes cannot
      // be meant); more than a day is cut to a day; no time left at all.
      {"DOOR32.SYS", CrLf(Door32("2", "-1", "45")), DropFileFormat::Door32Sys, DoorComm::Telnet, -1, 3, 2700, true, 0,
       "Kermit", karl, ""},
      {"DOOR32.SYS", CrLf(Door32("2", "5", "3600")), DropFileFormat::Door32Sys, DoorComm::Telnet, 5, 3, 3600, true, 0,
       "Kermit", karl, ""},
      {"DOOR32.SYS", CrLf(Door32("2", "5", "1440")), DropFileFormat::Door32Sys, DoorComm::Telnet, 5, 3, 86400, true, 0,
       "Kermit", karl, ""},
      {"DOOR32.SYS", CrLf(Door32("2", "5", "1441")), DropFileFormat::Door32Sys, DoorComm::Telnet, 5, 3, 1441, true, 0,
       "Kermit", karl, ""},
      {"DOOR32.SYS", CrLf(Door32("2", "5", "999999")), DropFileFormat::Door32Sys, DoorComm::Telnet, 5, 3, 86400, true,
       0, "Kermit", karl, ""},
      {"DOOR32.SYS", CrLf(Door32("1", "5", "0", "4")), DropFileFormat::Door32Sys, DoorComm::Serial, 5, 3, 0, true, 0,
       "Kermit", karl, ""},
      // More lines than the layout has are ignored.
      {"DOOR32.SYS", CrLf(Door32("2", "5", "1")) + "extra\r\nmore\r\n", DropFileFormat::Door32Sys, DoorComm::Telnet, 5,
       3, 60, true, 0, "Kermit", karl, ""},

      // DOOR.SYS: seconds on line 18, graphics GR/NG/7E/RIP in any case, screen lines.
      {"DOOR.SYS", CrLf(DoorSys("COM0:", "1800", "GR")), DropFileFormat::DoorSys, DoorComm::Local, -1, 2, 1800, true,
       25, "Kermit", "Karl Ree", ""},
      {"door.sys", Lf(DoorSys("COM1:", "100000", "ng", "50")), DropFileFormat::DoorSys, DoorComm::Serial, -1, 2,
       86400, false, 50, "Kermit", "Karl Ree", ""},
      {"DOOR.SYS", CrLf(DoorSys(" COM2 ", "60", " 7E\t", "0")), DropFileFormat::DoorSys, DoorComm::Serial, -1, 2, 60,
       false, 0, "Kermit", "Karl Ree", ""},
      {"DOOR.SYS", CrLf(DoorSys("com0:", "60", "Rip", "999")), DropFileFormat::DoorSys, DoorComm::Local, -1, 2, 60,
       true, 0, "Kermit", "Karl Ree", ""},
      // A short DOOR.SYS: no alias line (the name stands in), no screen lines.
      {"DOOR.SYS", CrLf(DoorSys("COM0:", "60", "GR", "25", 31)), DropFileFormat::DoorSys, DoorComm::Local, -1, 2, 60,
       true, 25, "Karl Ree", "Karl Ree", ""},
      {"DOOR.SYS", CrLf(DoorSys("COM0:", "60", "GR", "25", 20)), DropFileFormat::DoorSys, DoorComm::Local, -1, 2, 60,
       true, 0, "Karl Ree", "Karl Ree", ""},

      // DORINFOn.DEF: the node from the name, one name for both, minutes left.
      {"DORINFO1.DEF", CrLf(DorInfo("COM0", "1", "30")), DropFileFormat::DorInfoDef, DoorComm::Local, -1, 1, 1800,
       true, 0, "KARL REE", "KARL REE", "KELMIRR"},
      {"dorinfo7.def", Lf(DorInfo("COM1:", "0", "2000")), DropFileFormat::DorInfoDef, DoorComm::Serial, -1, 7, 2000,
       false, 0, "KARL REE", "KARL REE", "KELMIRR"},
      {"DORINFO9.DEF", CrLf({"B", "S", "O", "COM0", "0", "0", "", "", "x", "3", "9", "5"}), DropFileFormat::DorInfoDef,
       DoorComm::Local, -1, 9, 300, true, 0, "", "", "B"},

      // CHAIN.TXT: seconds with a fraction, screen lines, BBS name on line 22.
      {"CHAIN.TXT", CrLf(Chain("25", "1", "3245.000")), DropFileFormat::ChainTxt, DoorComm::Local, -1, 0, 3245, true,
       25, "Kermit", "Karl Ree", "KELMIRR"},
      {"chain.txt", Lf(Chain("43", "0", "60", 16)), DropFileFormat::ChainTxt, DoorComm::Local, -1, 0, 60, false, 43,
       "Kermit", "Karl Ree", ""},
      {"CHAIN.TXT", CrLf(Chain("2", "0", "99999999")), DropFileFormat::ChainTxt, DoorComm::Local, -1, 0, 86400, false,
       0, "Kermit", "Karl Ree", "KELMIRR"},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.bytes.substr(0, 40));
    DropFile d;
    std::string error;
    ASSERT_TRUE(ParseDropFile(c.name, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &d, &error))
        << error;
    EXPECT_EQ(c.format, d.format);
    EXPECT_EQ(c.comm, d.comm);
    EXPECT_EQ(c.handle, d.handle);
    EXPECT_EQ(c.node, d.node);
    EXPECT_EQ(c.seconds, d.secondsLeft);
    EXPECT_EQ(c.ansi, d.ansi);
    EXPECT_EQ(c.screenLines, d.screenLines);
    EXPECT_EQ(c.alias, d.alias);
    EXPECT_EQ(c.realName, d.realName);
    EXPECT_EQ(c.bbsName, d.bbsName);
  }
}

struct Bad {
  std::string name;
  std::string bytes;
  std::string error;  // the whole message
};

TEST(DropFile, RefusesMalformedFilesNamingFileAndLine) {
  std::vector<std::string> noNode = Door32("2", "7", "45");
  noNode.pop_back();
  std::vector<std::string> doorSys = DoorSys("COM0:", "60", "GR");
  const Bad cases[] = {
      {"DOOR32.SYS", "", "DOOR32.SYS:1: the file ends before line 1, the comm type"},
      {"bbs/DOOR32.SYS", CrLf(noNode), "bbs/DOOR32.SYS:11: the file ends before line 11, the node number"},
      {"DOOR32.SYS", CrLf(Door32("3", "7", "45")), "DOOR32.SYS:1: the comm type must be 0 to 2, not 3"},
      {"DOOR32.SYS", CrLf(Door32("telnet", "7", "45")), "DOOR32.SYS:1: the comm type is not a number: 'telnet'"},
      {"DOOR32.SYS", CrLf(Door32("2", "-2", "45")), "DOOR32.SYS:2: the comm handle must be -1 to 2147483647, not -2"},
      {"DOOR32.SYS", CrLf(Door32("2", "2147483648", "45")),
       "DOOR32.SYS:2: the comm handle is out of range: '2147483648'"},
      {"DOOR32.SYS", CrLf(Door32("2", "", "45")), "DOOR32.SYS:2: the comm handle is not a number: ''"},
      {"DOOR32.SYS", CrLf(Door32("2", "7 8", "45")), "DOOR32.SYS:2: the comm handle is not a number: '7 8'"},
      {"DOOR32.SYS", CrLf(Door32("2", "7", "-5")), "DOOR32.SYS:9: the minutes left must be 0 to 2147483647, not -5"},
      {"DOOR32.SYS", CrLf(Door32("2", "7", "45.5")), "DOOR32.SYS:9: the minutes left is not a number: '45.5'"},
      {"DOOR32.SYS", CrLf(Door32("2", "7", "45", "5")), "DOOR32.SYS:10: the emulation must be 0 to 4, not 5"},
      {"DOOR32.SYS", CrLf(Door32("2", "7", "45", "1", "70000")),
       "DOOR32.SYS:11: the node number must be 0 to 65535, not 70000"},
      // Bytes of the file reach the message only as printable ASCII.
      {"DOOR32.SYS", CrLf(Door32("2", "\x1b[2J\x82'", "45")),
       "DOOR32.SYS:2: the comm handle is not a number: '\\x1b[2J\\x82\\x27'"},
      {"DOOR32.SYS", CrLf(Door32("2", std::string(40, '9') + "x", "45")),
       "DOOR32.SYS:2: the comm handle is out of range: '" + std::string(32, '9') + "...'"},
      // A CR that ends no line is part of the line.
      {"DOOR32.SYS", "2\r\r\n", "DOOR32.SYS:1: the comm type is not a number: '2\\x0d'"},
      {"DOOR.SYS", CrLf({"COM0:", "x", "x"}), "DOOR.SYS:4: the file ends before line 4, the node number"},
      {"DOOR.SYS", CrLf({"COM0:", "x", "x", "1", "x"}), "DOOR.SYS:6: the file ends before line 10, the user's name"},
      {"DOOR32.SYS", "2\n7\n", "DOOR32.SYS:3: the file ends before line 7, the alias"},
      {"DOOR.SYS", CrLf(DoorSys("LPT1:", "60", "GR")), "DOOR.SYS:1: the port is not COMn: 'LPT1:'"},
      {"DOOR.SYS", CrLf(DoorSys("COM:", "60", "GR")), "DOOR.SYS:1: the port is not COMn: 'COM:'"},
      {"DOOR.SYS", CrLf(DoorSys("COM0:", "1 hour", "GR")), "DOOR.SYS:18: the seconds left is not a number: '1 hour'"},
      {"DOOR.SYS", CrLf(DoorSys("COM0:", "60", "ANSI")),
       "DOOR.SYS:20: the graphics mode is not GR, RIP, NG or 7E: 'ANSI'"},
      {"DOOR.SYS", CrLf(DoorSys("COM0:", "60", "GR", "x")), "DOOR.SYS:21: the screen lines is not a number: 'x'"},
      {"DOOR.SYS", CrLf(DoorSys("COM0:", "60", "GR", "25", 19)),
       "DOOR.SYS:20: the file ends before line 20, the graphics mode (GR or NG)"},
      {"DORINFO1.DEF", CrLf(DorInfo("COM0", "1", "30")).substr(0, 40), "DORINFO1.DEF:6: the file ends before line 8, the user's last name"},
      {"DORINFO1.DEF", CrLf(DorInfo("COM0", "4", "30")), "DORINFO1.DEF:10: the graphics mode must be 0 to 3, not 4"},
      {"DORINFO1.DEF", CrLf(DorInfo("COM0", "1", "")), "DORINFO1.DEF:12: the minutes left is not a number: ''"},
      {"CHAIN.TXT", CrLf(Chain("25", "2", "60")), "CHAIN.TXT:14: the ANSI flag must be 0 to 1, not 2"},
      {"CHAIN.TXT", CrLf(Chain("25", "1", "60.")), "CHAIN.TXT:16: the seconds left is not a number: '60.'"},
      {"CHAIN.TXT", CrLf(Chain("25", "1", ".5")), "CHAIN.TXT:16: the seconds left is not a number: '.5'"},
      {"CHAIN.TXT", CrLf(Chain("25", "1", "60", 15)), "CHAIN.TXT:16: the file ends before line 16, the seconds left"},
      // Names that are no drop file, and a file too large to be one.
      {"DORINFO0.DEF", "", "DORINFO0.DEF: not a drop file name (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, in any case)"},
      {"DORINFO10.DEF", "", "DORINFO10.DEF: not a drop file name (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, in any case)"},
      {"DOOR32.SYS/", "", "DOOR32.SYS/: not a drop file name (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, in any case)"},
      {"DOOR32.SYS", std::string(kMaxDropFileSize + 1, '\n'), "DOOR32.SYS: larger than 65536 bytes"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.bytes.substr(0, 40));
    DropFile d;
    d.node = 99;
    std::string error;
    EXPECT_FALSE(ParseDropFile(c.name, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &d, &error));
    EXPECT_EQ(c.error, error);
    EXPECT_EQ(99, d.node);  // nothing of a refused file is taken
  }
}

// The file reader: the bytes of a regular file of the cap's size at most.
TEST(DropFile, ReadsOnlyARegularFileOfBoundedSize) {
  TempDir dir;
  std::ofstream(dir / "DOOR32.SYS", std::ios::binary) << CrLf(Door32("2", "7", "45"));
  std::ofstream(dir / "door.sys", std::ios::binary) << std::string(kMaxDropFileSize + 1, '\n');
  ASSERT_EQ(0, mkdir((dir / "chain.txt").c_str(), 0755));
  ASSERT_EQ(0, mkfifo((dir / "dorinfo1.def").c_str(), 0644));  // reading it would wait for ever
  DropFile d;
  std::string error;
  ASSERT_TRUE(ReadDropFile(dir / "DOOR32.SYS", &d, &error)) << error;
  EXPECT_EQ("Kermit", d.alias);
  EXPECT_EQ(3, d.node);
  struct Case {
    std::string path, error;
  } cases[] = {
      {dir / "door.sys", dir / "door.sys: larger than 65536 bytes"},
      {dir / "chain.txt", dir / "chain.txt: not a regular file"},
      {dir / "dorinfo1.def", dir / "dorinfo1.def: not a regular file"},
      {dir / "DOOR.SYS", dir / "DOOR.SYS: No such file or directory"},
      {dir / "notes.txt", dir / "notes.txt: not a drop file name (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, in any case)"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadDropFile(c.path, &d, &error)) << c.path;
    EXPECT_EQ(c.error, error);
  }
}

// What the inbox logs: the node and the names, cut to what the identity holds.
TEST(DropFile, IdentityKeepsTheNamesBytes) {
  DropFile d;
  d.node = 4;
  d.alias = std::string("K\0\x1b\xff", 4);
  d.realName = std::string(100, 'r');
  DoorIdentity who = IdentityFromDropFile(d);
  EXPECT_EQ(4, who.node);
  EXPECT_EQ(std::string("K\0\x1b\xff", 4), std::string(reinterpret_cast<char*>(who.alias), who.aliasLength));
  EXPECT_EQ(std::string(kDoorNameSize, 'r'), std::string(reinterpret_cast<char*>(who.realName), who.realNameLength));
}

}  // namespace

namespace {

// ---- the caller's rate, and the tier it chooses ----

struct RateCase {
  std::string name;
  std::string bytes;
  int rate;          // as read
  GraphicsTier tier; // what the terminal frontend makes of it, with a sixel terminal
};

TEST(DropFile, TheCallersRateIsReadFromEachLayoutAndASlowOneGetsTheTextTier) {
  auto door32 = [](const std::string& rate) {
    std::vector<std::string> l = Door32("2", "7", "45");
    l[2] = rate;
    return CrLf(l);
  };
  auto doorSys = [](const std::string& rate) {
    std::vector<std::string> l = DoorSys("COM1:", "600", "GR");
    l[1] = rate;
    return CrLf(l);
  };
  auto dorInfo = [](const std::string& rate) {
    std::vector<std::string> l = DorInfo("COM1", "1", "30");
    l[4] = rate;
    return CrLf(l);
  };
  const RateCase cases[] = {
      {"DOOR32.SYS", door32("2400"), 2400, GraphicsTier::Text},
      {"DOOR32.SYS", door32("38400"), 38400, GraphicsTier::Sixel},
      {"DOOR32.SYS", door32("0"), 0, GraphicsTier::Sixel},  // local, or not known
      {"DOOR.SYS", doorSys("9600"), 9600, GraphicsTier::Text},
      {"DOOR.SYS", doorSys(" 19200 "), 19200, GraphicsTier::Sixel},
      {"DOOR.SYS", doorSys("115200"), 115200, GraphicsTier::Sixel},
      {"DORINFO1.DEF", dorInfo("2400 BAUD,N,8,1"), 2400, GraphicsTier::Text},
      {"DORINFO1.DEF", dorInfo("14400"), 14400, GraphicsTier::Text},
      {"DORINFO1.DEF", dorInfo("38400 BAUD,N,8,1"), 38400, GraphicsTier::Sixel},
      // What is no rate counts as none: never a reason to refuse the file.
      {"DORINFO1.DEF", dorInfo("FAST"), 0, GraphicsTier::Sixel},
      {"DOOR.SYS", doorSys("99999999999999999999"), 0, GraphicsTier::Sixel},
      {"DOOR32.SYS", door32("-2400"), 0, GraphicsTier::Sixel},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.bytes.substr(0, 60));
    DropFile d;
    std::string error;
    ASSERT_TRUE(ParseDropFile(c.name, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &d, &error))
        << error;
    EXPECT_EQ(c.rate, d.bitsPerSecond);
    TerminalSettings settings;
    settings.bitsPerSecond = d.bitsPerSecond;
    TerminalReplies sixelTerminal;
    sixelTerminal.answered = sixelTerminal.sixel = true;
    EXPECT_EQ(GraphicsTierName(c.tier), std::string(GraphicsTierName(DecideTerminalOptions(settings, sixelTerminal).graphics)));
    // A tier the sysop sets wins over the rate.
    settings.graphicsSet = true;
    settings.graphics = GraphicsTier::Blocks;
    EXPECT_EQ(GraphicsTier::Blocks, DecideTerminalOptions(settings, sixelTerminal).graphics);
  }
}

}  // namespace
