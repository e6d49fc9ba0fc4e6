// The telnet codec as a caller's client drives it: negotiation taken out of the input
// and answered, IAC IAC as 255, Enter as CR NUL or CR LF, sequences split between
// reads, the window size; 255 doubled on output. And the check of a socket handle.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "socket_handle.h"
#include "telnet_codec.h"

namespace {

// Telnet bytes by name, for readable cases.
const std::string IAC = "\xff", DO = "\xfd", DONT = "\xfe", WILL = "\xfb", WONT = "\xfc", SB = "\xfa", SE = "\xf0",
                  NOP = "\xf1", GA = "\xf9", AYT = "\xf6", IP = "\xf4";
// BINARY is option 0, a single NUL byte, so it is built with std::string(1, '\0'): a "\0" literal
// would make an empty string.
const std::string ECHO_ = "\x01", SGA = "\x03", BINARY = std::string(1, '\0'), TTYPE = "\x18", NAWS = "\x1f",
                  LINEMODE = "\x22", NEW_ENVIRON = "\x27";

// Builds bytes from numbers so values such as 0 and 255 read as numbers; in a window size report,
// {1, 44, 0, 100} is 1*256+44 = 300 columns and 100 lines.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// What one run of Decode gathered over all its reads; columns and lines stay -1 unless some read
// produced a window size report.
struct Decoded {
  std::string data, reply;
  int columns = -1, lines = -1;  // the last window size reported
  int reports = 0;
};

// Feeds the reads one after the other, after the opening (as a connection does).
Decoded Decode(const std::vector<std::string>& reads) {
  // Opening is called first so that the peer's DO ECHO, DO SGA and WILL NAWS in the cases answer
  // requests the codec has made, which need no reply.
  TelnetCodec codec;
  codec.Opening();
  Decoded d;
  for (const std::string& r : reads) {
    codec.Decode(reinterpret_cast<const uint8_t*>(r.data()), r.size(), &d.data, &d.reply);
    int c, l;
    // Checked after every read, so two reports in two reads count 2, while the same bytes in one
    // read leave only the last size and count 1.
    if (codec.TakeWindowSize(&c, &l)) {
      d.columns = c;
      d.lines = l;
      ++d.reports;
    }
  }
  return d;
}

// Each byte becomes two hex digits and a space, so a failure shows the bytes and a NUL or 255
// compares visibly; the 4-byte buffer holds "xx " and its terminator.
std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x ", c);
    out += b;
  }
  return out;
}

TEST(TelnetCodec, OpeningAsksForCharacterModeWindowSizeAndTerminal) {
  TelnetCodec codec;
  // The opening is 12 bytes: WILL ECHO and WILL SGA for character mode, DO NAWS for the window
  // size, DO TTYPE for the terminal type.
  EXPECT_EQ(Hex(IAC + WILL + ECHO_ + IAC + WILL + SGA + IAC + DO + NAWS + IAC + DO + TTYPE), Hex(codec.Opening()));
}

// The defaults of -1 and 0 let a case that reports no window size leave those fields out.
struct Case {
  const char* what;
  std::vector<std::string> reads;
  std::string data;   // what the program gets
  std::string reply;  // what goes back to the peer
  int columns = -1, lines = -1, reports = 0;
};

TEST(TelnetCodec, DecodesInputAsTheProgramShouldSeeIt) {
  const Case cases[] = {
      {"plain bytes, code page 437 included", {"Kermit \x82\xe1"}, "Kermit \x82\xe1", ""},
      {"IAC IAC is 255", {"a" + IAC + IAC + "b"}, "a\xff" "b", ""},
      {"IAC IAC split between reads", {"a" + IAC, IAC + "b"}, "a\xff" "b", ""},
      {"two 255s", {IAC + IAC + IAC + IAC}, "\xff\xff", ""},
      {"CR NUL is one Enter", {"ab\r" + BINARY + "c"}, "ab\rc", ""},
      {"CR LF is one Enter", {"ab\r\nc"}, "ab\rc", ""},
      {"CR NUL split", {"ab\r", BINARY + "c"}, "ab\rc", ""},
      {"CR LF split", {"ab\r", "\nc"}, "ab\rc", ""},
      {"a bare CR", {"a\rb"}, "a\rb", ""},
      {"a bare LF", {"a\nb"}, "a\nb", ""},
      {"Enter twice", {"\r\n\r" + BINARY}, "\r\r", ""},
      {"CR CR LF", {"\r\r\n"}, "\r\r", ""},
      {"LF CR", {"\n\r\n"}, "\n\r", ""},
      {"a NUL not after CR", {BINARY + "x"}, BINARY + "x", ""},
      {"CR, a command, then its NUL", {"\r" + IAC + NOP + BINARY + "x"}, "\rx", ""},
      {"simple commands are taken out", {"a" + IAC + NOP + "b" + IAC + GA + IAC + AYT + IAC + IP + "c"}, "abc", ""},
      {"command split after IAC", {"a" + IAC, NOP + "b"}, "ab", ""},
      {"answers to our requests need no reply", {IAC + DO + ECHO_ + IAC + DO + SGA + IAC + WILL + NAWS + "x"}, "x", ""},
      {"an option we do not do is refused", {IAC + DO + BINARY + "x"}, "x", IAC + WONT + BINARY},
      {"nor one the peer offers", {IAC + WILL + LINEMODE}, "", IAC + DONT + LINEMODE},
      {"a refusal of ours is not answered", {IAC + DONT + ECHO_ + IAC + WONT + NAWS}, "", ""},
      {"the terminal type is asked for", {IAC + WILL + TTYPE}, "", IAC + SB + TTYPE + "\x01" + IAC + SE},
      {"window size", {IAC + SB + NAWS + Bytes({0, 80, 0, 25}) + IAC + SE + "x"}, "x", "", 80, 25, 1},
      {"window size with 255 doubled", {IAC + SB + NAWS + Bytes({0, 255, 255, 0, 50}) + IAC + SE}, "", "", 255, 50, 1},
      {"window size, wide", {IAC + SB + NAWS + Bytes({1, 44, 0, 100}) + IAC + SE}, "", "", 300, 100, 1},
      {"window size, byte by byte",
       {IAC, SB, NAWS, Bytes({0}), Bytes({132}), Bytes({0}), Bytes({43}), IAC, SE, "z"}, "z", "", 132, 43, 1},
      {"window size changed", {IAC + SB + NAWS + Bytes({0, 80, 0, 25}) + IAC + SE, IAC + SB + NAWS + Bytes({0, 100, 0, 40}) + IAC + SE},
       "", "", 100, 40, 2},
      {"a short window size report is ignored", {IAC + SB + NAWS + Bytes({0, 80, 0}) + IAC + SE + "y"}, "y", ""},
      {"subnegotiation bytes never reach the program",
       {"a" + IAC + SB + NEW_ENVIRON + std::string("\0\0USER\1root", 11) + IAC + SE + "b"}, "ab", ""},
  };
  // Each case is checked as given, then again as one read and as one-byte reads; reports is left
  // out of the second check because joining reads changes how many reads carry a report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = Decode(c.reads);
    EXPECT_EQ(Hex(c.data), Hex(d.data));
    EXPECT_EQ(Hex(c.reply), Hex(d.reply));
    EXPECT_EQ(c.columns, d.columns);
    EXPECT_EQ(c.lines, d.lines);
    EXPECT_EQ(c.reports, d.reports);
    // However the bytes are split into reads, the result is the same.
    std::string all;
    for (const std::string& r : c.reads) all += r;
    std::vector<std::string> single;
    for (char b : all) single.emplace_back(1, b);
    for (const Decoded& other : {Decode({all}), Decode(single)}) {
      EXPECT_EQ(Hex(d.data), Hex(other.data));
      EXPECT_EQ(Hex(d.reply), Hex(other.reply));
      EXPECT_EQ(d.columns, other.columns);
      EXPECT_EQ(d.lines, other.lines);
    }
  }
}

// Subnegotiations of options we never asked for are dropped unread: MCCP2's must not
// switch the input to decompression (here a zlib stream of "hello, door" after it stays
// the bytes it is), nor may ZMP's, ENVIRON's or MSSP's reach a parser.
TEST(TelnetCodec, SubnegotiationsOfOtherOptionsAreDroppedUnread) {
  const std::string zlibHello = Bytes({0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0xd7, 0x51, 0x48, 0xc9, 0xcf, 0x2f,
                                       0x02, 0x00, 0x18, 0x7f, 0x04, 0x15});
  // Options the codec never asks for; their subnegotiations must be skipped to their IAC SE and
  // nothing after it treated differently.
  const std::string mccp2 = "\x56", zmp = "\x5d", mssp = "\x46", environ = "\x24";
  // IAC DONT IAC takes 255 as the option byte, so the IAC SB after it starts a subnegotiation; IAC
  // IAC, by contrast, is one data 255, so the SB byte after it stays data.
  const Case cases[] = {
      {"MCCP2 start, then zlib", {IAC + SB + mccp2 + IAC + SE + zlibHello}, zlibHello, ""},
      {"MCCP2 start cut between reads", {IAC + SB, mccp2 + IAC, SE + zlibHello}, zlibHello, ""},
      {"MCCP2 after a subnegotiation ended by another command",
       {IAC + SB + NAWS + "xy" + IAC + SB + mccp2 + IAC + SE + zlibHello}, zlibHello, ""},
      {"ZMP, MSSP and ENVIRON",
       {IAC + SB + zmp + std::string("ping\0", 5) + IAC + SE + IAC + SB + mssp + "\x01" + "NAME" + "\x02" + "X" + IAC + SE +
        IAC + SB + environ + std::string("\0\0USER", 6) + IAC + SE + "ok"},
       "ok", ""},
      // libtelnet keeps 16384 bytes of a subnegotiation, drops the next and reads on as
      // data.
      {"a subnegotiation too long",
       {IAC + SB + NAWS + std::string(16384, 'A') + "BC" + IAC + SE + "b" + IAC + SB + mccp2 + IAC + SE + zlibHello},
       "C" + std::string("b") + zlibHello, ""},
      {"a subnegotiation too long by an escaped 255",
       {IAC + SB + mccp2 + std::string(16384, 'A') + IAC + IAC + "C" + IAC + SE + IAC + SB + mccp2 + IAC + SE + zlibHello},
       "C" + zlibHello, ""},
      {"IAC SB in the data of a subnegotiation starts another",
       {IAC + SB + NAWS + "ab" + IAC + WILL + ECHO_ + IAC + SB + mccp2 + IAC + SE + zlibHello}, zlibHello,
       IAC + DONT + ECHO_},
      {"IAC SB after a negotiation of option 255",
       {IAC + DONT + IAC + IAC + SB + mccp2 + IAC + SE + zlibHello}, zlibHello, ""},
      {"255 250 86 as data stays data", {IAC + IAC + SB + mccp2 + "x"}, "\xff\xfa\x56x", ""},
  };
  // Only data and reply are compared here; no window size is involved.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = Decode(c.reads);
    EXPECT_EQ(Hex(c.data), Hex(d.data));
    EXPECT_EQ(Hex(c.reply), Hex(d.reply));
  }
}

// The kept type replaces control characters and spaces with '?' and is cut to 40 characters:
// "a\x1b[2Jb c" keeps "a?[2Jb?c", and 60 T's keep 40.
TEST(TelnetCodec, KeepsThePeersTerminalTypeAsPrintableText) {
  struct TypeCase {
    std::string sent, kept;
  } cases[] = {
      {"ANSI", "ANSI"},
      {"xterm-256color", "xterm-256color"},
      {"a\x1b[2Jb c", "a?[2Jb?c"},
      {std::string(60, 'T'), std::string(40, 'T')},
  };
  for (const TypeCase& c : cases) {
    TelnetCodec codec;
    codec.Opening();
    std::string data, reply;
    // WILL TTYPE, then the subnegotiation with the NUL byte before the name, then "k" after IAC SE
    // to show that data after it still passes.
    const std::string in = IAC + WILL + TTYPE + IAC + SB + TTYPE + std::string(1, '\0') + c.sent + IAC + SE + "k";
    codec.Decode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), &data, &reply);
    EXPECT_EQ(c.kept, codec.terminalType()) << c.sent;
    EXPECT_EQ("k", data);
  }
}

// IAC followed by 'x' inside a subnegotiation is an error to count, not a reason to stop: the next
// read still collapses CR LF into one CR.
TEST(TelnetCodec, MalformedSequencesAreCountedAndDecodingGoesOn) {
  TelnetCodec codec;
  codec.Opening();
  std::string data, reply;
  // IAC followed by a byte that is no command inside a subnegotiation.
  const std::string in = IAC + SB + NAWS + "ab" + IAC + "x" + IAC + SE + "ok";
  codec.Decode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), &data, &reply);
  EXPECT_GT(codec.protocolErrors(), 0);
  const std::string more = "fine\r\n";
  data.clear();
  codec.Decode(reinterpret_cast<const uint8_t*>(more.data()), more.size(), &data, &reply);
  EXPECT_EQ("fine\r", data);
}

TEST(TelnetCodec, EncodingDoublesOnly255) {
  // All 256 byte values in order; only 255 is doubled, so 256 bytes become 257, and CR and LF pass
  // unchanged.
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  std::string expected = every.substr(0, 255) + "\xff\xff";
  TelnetCodec codec;
  codec.Opening();
  std::string wire;
  codec.Encode(reinterpret_cast<const uint8_t*>(every.data()), every.size(), &wire);
  EXPECT_EQ(Hex(expected), Hex(wire));
  // What the encoder sends, the decoder of the peer's kind reads back (line ends aside).
  std::string art = "\xdb\xdc\xff\xb0\xff\xff\x1b[1;37mX";
  wire.clear();
  codec.Encode(reinterpret_cast<const uint8_t*>(art.data()), art.size(), &wire);
  EXPECT_EQ(Hex("\xdb\xdc\xff\xff\xb0\xff\xff\xff\xff\x1b[1;37mX"), Hex(wire));
  Decoded back = Decode({wire});
  EXPECT_EQ(Hex(art), Hex(back.data));
}

// Only a stream socket counts: both ends of a stream pair and a fresh TCP socket are accepted; a
// datagram socket, a pipe, a file, a closed descriptor and -1 are refused.
TEST(SocketHandle, OnlyAStreamSocketCounts) {
  int stream[2], datagram[2], pipeEnds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, stream));
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_DGRAM, 0, datagram));
  ASSERT_EQ(0, pipe(pipeEnds));
  int listening = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  int file = open("/dev/null", O_RDWR);
  ASSERT_GE(file, 0);
  // A duplicate that is closed at once gives a descriptor number that is known to be closed for
  // the check below.
  int closed = dup(file);
  ASSERT_GE(closed, 0);
  close(closed);
  EXPECT_TRUE(IsStreamSocket(stream[0]));
  EXPECT_TRUE(IsStreamSocket(stream[1]));
  EXPECT_TRUE(IsStreamSocket(listening));
  EXPECT_FALSE(IsStreamSocket(datagram[0]));
  EXPECT_FALSE(IsStreamSocket(pipeEnds[0]));
  EXPECT_FALSE(IsStreamSocket(pipeEnds[1]));
  EXPECT_FALSE(IsStreamSocket(file));
  EXPECT_FALSE(IsStreamSocket(closed));
  EXPECT_FALSE(IsStreamSocket(-1));
  // Every descriptor opened here is closed; closed was closed already and -1 was never opened.
  for (int fd : {stream[0], stream[1], datagram[0], datagram[1], pipeEnds[0], pipeEnds[1], listening, file}) close(fd);
}

}  // namespace
