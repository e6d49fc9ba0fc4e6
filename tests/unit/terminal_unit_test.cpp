// The terminal frontend's pieces in-process: key decoding, the replies to the queries
// and the choices they lead to, the cell painter against libvterm, the pixel pictures
// decoded again, text found in the ROM fonts, and DOS's standard output.
#include <gtest/gtest.h>
#include <sixel/sixel.h>
#include <vterm.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bios_video.h"
#include "cell_painter.h"
#include "cp437.h"
#include "display_timing.h"
#include "frame_pacer.h"
#include "dos_console.h"
#include "dos_standard_output.h"
#include "font_text.h"
#include "machine.h"
#include "mode13_drawing.h"
#include "pictures.h"
#include "picture_fit.h"
#include "pixel_pictures.h"
#include "rom_text_finder.h"
#include "rotozoom.h"
#include "screen_render.h"
#include "session_limits.h"
#include "caller_limits.h"
#include "terminal_detect.h"
#include "terminal_keys.h"
#include "terminal_options.h"
#include "test_host.h"
#include "title_menu_still.h"
#include "vga.h"
#include "vga_rom.h"

namespace {

// ---- a launcher's limits on a session ----

constexpr uint64_t kSecond = timing::TicksFromMicroseconds(1'000'000);

TEST(SessionLimits, TheTimeLimitCountsFromTheStartAndTheIdleLimitFromTheLastKey) {
  const uint64_t start = 1000 * kSecond;
  SessionLimits limits;
  limits.Start({60'000, 76}, {10'000, 75}, start);
  EXPECT_EQ(start + 10 * kSecond, limits.NextDeadline());
  EXPECT_EQ(0, limits.Passed(start + 10 * kSecond - 1));
  EXPECT_EQ(75, limits.Passed(start + 10 * kSecond));
  // A key moves the idle limit on, never back.
  limits.KeyTyped(start + 8 * kSecond);
  limits.KeyTyped(start + 5 * kSecond);
  EXPECT_EQ(0, limits.Passed(start + 18 * kSecond - 1));
  EXPECT_EQ(75, limits.Passed(start + 18 * kSecond));
  EXPECT_EQ(start + 18 * kSecond, limits.NextDeadline());
  // Keys do not move the time limit; when both have passed, the time limit is told.
  limits.KeyTyped(start + 55 * kSecond);
  EXPECT_EQ(start + 60 * kSecond, limits.NextDeadline());
  EXPECT_EQ(0, limits.Passed(start + 60 * kSecond - 1));
  EXPECT_EQ(76, limits.Passed(start + 60 * kSecond));
  EXPECT_EQ(76, limits.Passed(start + 100 * kSecond));
}

TEST(SessionLimits, NoLimitNeverPasses) {
  struct Case {
    LinkLimit time, idle;
    uint64_t deadline;
  } cases[] = {
      {{0, 76}, {0, 75}, UINT64_MAX},
      {{0, 76}, {2'000, 75}, 2 * kSecond},
      {{3'000, 76}, {0, 75}, 3 * kSecond},
  };
  for (const Case& c : cases) {
    SessionLimits limits;
    limits.Start(c.time, c.idle, 0);
    EXPECT_EQ(c.deadline, limits.NextDeadline());
    if (c.deadline == UINT64_MAX) EXPECT_EQ(0, limits.Passed(UINT64_MAX / 2));
    else EXPECT_NE(0, limits.Passed(c.deadline));
    EXPECT_EQ(0, limits.Passed(std::min(c.deadline, 4 * kSecond) - 1));
  }
}

// ---- keys ----

TerminalKey K(uint8_t scan, uint8_t ch) { return {false, MakeKey(scan, ch)}; }
const TerminalKey kBreak{true, 0};

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<TerminalKey> keys;
  bool bbs = false;  // a BBS terminal program: 127 is Delete
};

TEST(TerminalKeys, SequencesAndControlsBecomeThePcKeystrokes) {
  const KeyCase cases[] = {
      {"letter", "a", {K(0x1E, 'a')}},
      {"capital", "A", {K(0x1E, 'A')}},
      {"UTF-8 text in code page 437", "\xc3\xa9\xe2\x96\x91", {K(0, 0x82), K(0, 0xB0)}},
      {"Backspace as 8", "\x08", {K(0x0E, 8)}},
      {"Backspace as 127", "\x7f", {K(0x0E, 8)}},
      {"127 is Delete for a BBS terminal, 8 Backspace", "\x7f\x08", {K(0x53, 0), K(0x0E, 8)}, true},
      {"Tab", "\t", {K(0x0F, 9)}},
      {"Enter as CR", "\r", {K(0x1C, 13)}},
      {"Enter as LF", "\n", {K(0x1C, 13)}},
      {"Enter as CR LF", "\r\n", {K(0x1C, 13)}},
      {"Enter as CR NUL", std::string("\r\0", 2), {K(0x1C, 13)}},
      {"two Enters as LF LF", "\n\n", {K(0x1C, 13), K(0x1C, 13)}},
      {"Escape alone, after the wait", "\x1b", {K(0x01, 27)}},
      {"Alt+letter", "\x1bx", {K(0x2D, 0)}},
      {"Ctrl+letter", "\x01\x1a", {K(0x1E, 1), K(0x2C, 26)}},
      {"Ctrl+C is Ctrl+Break", "\x03", {kBreak}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {K(0x48, 0), K(0x50, 0), K(0x4D, 0), K(0x4B, 0)}},
      {"arrows in application mode", "\x1bOA\x1bOD", {K(0x48, 0), K(0x4B, 0)}},
      {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {K(0x49, 0), K(0x51, 0), K(0x52, 0), K(0x53, 0)}},
      {"Home End, xterm", "\x1b[H\x1b[F", {K(0x47, 0), K(0x4F, 0)}},
      {"Home End, Linux console and tmux", "\x1b[1~\x1b[4~", {K(0x47, 0), K(0x4F, 0)}},
      {"Home End PgUp PgDn Insert, ANSI-BBS", "\x1b[H\x1b[K\x1b[V\x1b[U\x1b[@",
       {K(0x47, 0), K(0x4F, 0), K(0x49, 0), K(0x51, 0), K(0x52, 0)}},
      {"F1-F4 as SS3", "\x1bOP\x1bOS", {K(0x3B, 0), K(0x3E, 0)}},
      {"F1 and F10 as CSI ~", "\x1b[11~\x1b[21~", {K(0x3B, 0), K(0x44, 0)}},
      {"Shift+F1", "\x1b[1;2P", {K(0x54, 0)}},
      {"Ctrl+Left", "\x1b[1;5D", {K(0x73, 0)}},
      {"F11 is no key the BIOS knows", "\x1b[23~", {}},
      {"Ctrl+A as CSI u and as xterm's modified key", "\x1b[97;5u\x1b[27;5;97~", {K(0x1E, 1), K(0x1E, 1)}},
      {"keys typed together, a paste", "ab\rc", {K(0x1E, 'a'), K(0x30, 'b'), K(0x1C, 13), K(0x2E, 'c')}},
      // libtermkey fills these from memory it never set: no key (the keys after them are).
      {"a key of no symbol", "\x1b[;337ua", {K(0x1E, 'a')}},
      {"a key of no type", "\x1b[=1Ra", {K(0x1E, 'a')}},
      // Eight-bit CSI and SS3 (which continue no UTF-8 character) are no keys, and what
      // follows them is typed text: libtermkey crashes on 0x9B $ Z. A UTF-8 character
      // with such a byte inside (U+00C9, C3 89) is a character.
      {"eight-bit CSI and SS3", "\x9b$Z\x8fP\xc3\x89",
       {K(0x05, '$'), K(0x2C, 'Z'), K(0x19, 'P'), K(0, 0x90)}},
      // An intermediate byte in a CSI (which the reply filter let go) is left out:
      // libtermkey crashes on CSI $ Z. Shift+Tab is what is left.
      {"a CSI with an intermediate byte", "\x1b[1$Za", {K(0x0F, 0), K(0x1E, 'a')}},
  };
  for (const KeyCase& c : cases) {
    TerminalKeys keys(true, c.bbs);
    keys.Push(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    std::vector<TerminalKey> got;
    keys.Decode(&got, false);
    keys.Decode(&got, true);  // the wait for more after a lone Escape is over
    EXPECT_EQ(c.keys.size(), got.size()) << c.name;
    for (size_t i = 0; i < std::min(got.size(), c.keys.size()); ++i) {
      EXPECT_EQ(c.keys[i].isBreak, got[i].isBreak) << c.name << " key " << i;
      EXPECT_EQ(c.keys[i].stroke, got[i].stroke) << c.name << " key " << i << std::hex << ": 0x" << got[i].stroke;
    }
  }
}

// Bytes on which libtermkey crashed: a CSI's intermediate byte reaches it in none of
// them, however they are cut into reads and whenever the wait for a sequence's rest
// gives up; the key typed after them arrives.
TEST(TerminalKeys, SequencesThatCrashedTheDecoderEndWithTheNextKey) {
  for (const std::string bytes : {"\x1b[$Z", "\x1b[1\x1b$Z", "\x1b[\x1b\x1b[?$>R", "\x1b\x1b[?$>R", "\x1b[ Z"}) {
    for (bool forceBetween : {false, true}) {
      TerminalKeys keys(true);
      std::vector<TerminalKey> got;
      for (char c : bytes + "a") {
        keys.Push(reinterpret_cast<const uint8_t*>(&c), 1);
        keys.Decode(&got, forceBetween);
      }
      keys.Decode(&got, true);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(MakeKey(0x1E, 'a'), got.back().stroke);
    }
  }
}

// Leaves `value` in the stack below the caller's frame, where the next call's locals
// will be: what a decoder that reads a local it never set finds there.
[[gnu::noinline]] void FillStackBelow(long value) {
  volatile long area[4096];
  for (volatile long& a : area) a = value;
}

// Sequences libtermkey reads wrongly: CSI u and CSI ~ without a first parameter and
// CSI 27 ~ without a third, whose missing parameters it takes from memory it never set
// (here 27, so it would type an Escape; a large negative number crashed it), and
// numbers longer than any key's, on which its arithmetic overflows (the fuzz target's
// crash: 35 digits made a negative code). However the bytes come, and in both character sets, no key
// comes of them and the key typed after them arrives alone.
TEST(TerminalKeys, SequencesTheDecoderReadsWronglyAreNoKeys) {
  // 18446744073709551643 is 2^64 + 27: overflowed, an Escape's code.
  const std::string sequences[] = {"\x1b[u", "\x1b[~", "\x1b[\x1fu", "\x1b[27~", "\x1b[27;5~", "\x1b[?27;~",
                                   "\x1b[18446744073709551643u", "\x1b[27;5;18446744073709551643~"};
  for (const std::string& bytes : sequences) {
    for (bool utf8 : {true, false}) {
      for (bool oneByOne : {false, true}) {
        SCOPED_TRACE(testing::PrintToString(bytes) + (utf8 ? " utf8" : " cp437") + (oneByOne ? " byte by byte" : ""));
        TerminalKeys keys(utf8);
        std::vector<TerminalKey> got;
        const std::string all = bytes + "a";
        for (size_t at = 0; at < all.size(); at += oneByOne ? 1 : all.size()) {
          keys.Push(reinterpret_cast<const uint8_t*>(all.data() + at), oneByOne ? 1 : all.size());
          FillStackBelow(27);
          keys.Decode(&got, false);
        }
        FillStackBelow(27);
        keys.Decode(&got, true);
        std::vector<KeyStroke> strokes;
        for (const TerminalKey& k : got) strokes.push_back(k.stroke);
        EXPECT_EQ(std::vector<KeyStroke>{MakeKey(0x1E, 'a')}, strokes);
      }
    }
  }
}

TEST(TerminalKeys, AnEscapeWaitsForWhatMayFollowAndSequencesSplitAcrossReadsJoin) {
  TerminalKeys keys(true);
  std::vector<TerminalKey> got;
  keys.Push(reinterpret_cast<const uint8_t*>("\x1b"), 1);
  keys.Decode(&got, false);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(keys.Waiting());
  keys.Push(reinterpret_cast<const uint8_t*>("[6"), 2);
  keys.Decode(&got, false);
  EXPECT_TRUE(got.empty());
  keys.Push(reinterpret_cast<const uint8_t*>("~\r"), 2);
  keys.Decode(&got, false);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(MakeKey(0x51, 0), got[0].stroke);
  EXPECT_EQ(MakeKey(0x1C, 13), got[1].stroke);
  EXPECT_FALSE(keys.Waiting());
}

TEST(TerminalKeys, CrThenLfInTheNextReadIsStillOneEnter) {
  TerminalKeys keys(true);
  std::vector<TerminalKey> got;
  keys.Push(reinterpret_cast<const uint8_t*>("x\r"), 2);
  keys.Decode(&got, false);
  keys.Push(reinterpret_cast<const uint8_t*>("\ny"), 2);
  keys.Decode(&got, false);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(MakeKey(0x1C, 13), got[1].stroke);
  EXPECT_EQ('y', KeyChar(got[2].stroke));
}

// Keys typed while the terminal is being asked what it is come to the decoder at once:
// far more than its buffer holds, with sequences cut anywhere. Every key stays, in order.
TEST(TerminalKeys, ABurstLongerThanTheDecodersBufferKeepsEveryKey) {
  for (bool utf8 : {true, false}) {
    std::string bytes;
    std::vector<uint16_t> want;
    for (int i = 0; i < 300; ++i) {
      bytes += static_cast<char>('a' + i % 26);
      want.push_back(0);
      bytes += "\x1b[6~";  // PgDn
      want.push_back(MakeKey(0x51, 0));
    }
    TerminalKeys keys(utf8);
    keys.Push(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<TerminalKey> got;
    keys.Decode(&got, false);
    ASSERT_EQ(want.size(), got.size()) << (utf8 ? "utf8" : "cp437");
    for (size_t i = 0; i < got.size(); i += 2) {
      EXPECT_EQ('a' + static_cast<int>(i / 2) % 26, KeyChar(got[i].stroke)) << i;
      EXPECT_EQ(want[i + 1], got[i + 1].stroke) << i + 1;
    }
  }
}

TEST(TerminalKeys, RawCodePage437BytesAreTheirCharacters) {
  TerminalKeys keys(false);
  std::vector<TerminalKey> got;
  const uint8_t bytes[] = {'q', 0x82, 0xB0, 0xFF};
  keys.Push(bytes, sizeof bytes);
  keys.Decode(&got, true);
  ASSERT_EQ(4u, got.size());
  EXPECT_EQ(MakeKey(0x10, 'q'), got[0].stroke);
  EXPECT_EQ(MakeKey(0, 0x82), got[1].stroke);
  EXPECT_EQ(MakeKey(0, 0xB0), got[2].stroke);
  EXPECT_EQ(MakeKey(0, 0xFF), got[3].stroke);
}

// ---- the queries and the choices ----

struct ReplyCase {
  const char* name;
  std::vector<std::string> chunks;  // as the terminal's bytes arrive, read by read
  bool answered, sixel, kitty;
  int cterm;
  std::string passed;  // what is left for the keys
};

TEST(TerminalQueries, RepliesAreTakenOutAndRead) {
  const ReplyCase cases[] = {
      {"xterm with sixel", {"\x1b[?63;1;2;4;6;9;15;22c"}, true, true, false, -1, ""},
      {"xterm without sixel", {"\x1b[?1;2c"}, true, false, false, -1, ""},
      {"a CTerm with sixel, split across reads", {"\x1b[=67;84;101;", "114;109;1;318c"}, true, true, false, 1318, ""},
      {"an old CTerm", {"\x1b[=67;84;101;114;109;1;100c"}, true, false, false, 1100, ""},
      // Numbers past any version are clamped before the arithmetic (no overflow).
      {"a CTerm's version out of range", {"\x1b[=67;84;101;114;109;9223372036854775807;99999999999999999999c"},
       true, true, false, 99999 * 1000 + 99999, ""},
      {"a CTerm's negative version", {"\x1b[=67;84;101;114;109;-9223372036854775807;-5c"}, true, false, false, 0, ""},
      {"kitty graphics before the attributes", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"}, true, false, true, -1, ""},
      {"a graphics error is no support", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c"}, true, false, false, -1, ""},
      {"keys typed meanwhile pass", {"a\x1b[A", "\x1b[?1;2cb"}, true, false, false, -1, "a\x1b[Ab"},
      {"an Escape key right before a reply", {"\x1b", "\x1b[?1;2c\x1b[?1;2c"}, true, false, false, -1, "\x1b"},
      {"no reply yet", {""}, false, false, false, -1, ""},
      // Reports and controls (a private marker, an intermediate byte) are no keys:
      // libtermkey reads CSI = 1 R as a key of no type and crashes on CSI $ Z.
      {"reports are no keys", {"a\x1b[=1R\x1b[<0;5;5Mb\x1b[>1;2R\x1b[$Z\x1b[1 q\x1b[?1;2c\x1b[Z"}, true, false,
       false, -1, "ab\x1b[Z"},
  };
  for (const ReplyCase& c : cases) {
    ReplyFilter f;
    std::string passed;
    for (const std::string& chunk : c.chunks)
      f.Feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), &passed);
    EXPECT_EQ(c.answered, f.Done()) << c.name;
    EXPECT_EQ(c.sixel, f.replies().sixel) << c.name;
    EXPECT_EQ(c.kitty, f.replies().kitty) << c.name;
    EXPECT_EQ(c.cterm, f.replies().ctermVersion) << c.name;
    EXPECT_EQ(c.passed, passed) << c.name;
    // Later answers (to the question after each frame) go too, each counted, and so
    // does a late answer to the graphics query; what the first ones said stays.
    const std::string later = "\x1b[?1;2cz\x1b_Gi=31;OK\x1b\\";
    uint64_t before = f.answers();
    passed.clear();
    f.Feed(reinterpret_cast<const uint8_t*>(later.data()), later.size(), &passed);
    EXPECT_EQ(before + 1, f.answers()) << c.name;
    EXPECT_EQ("z", passed) << c.name;
    if (c.answered) {
      EXPECT_EQ(c.kitty, f.replies().kitty) << c.name;
    }
  }
}

// A sequence that never ends, or one far longer than any key or reply, is dropped as it
// comes: what is held stays small, none of it becomes keys, and what follows its end
// is read as before. Fed a byte at a time and in large reads alike.
TEST(TerminalQueries, AnOverlongSequenceIsDroppedAndWhatFollowsItIsRead) {
  const std::string digits(200000, '7');
  struct Case {
    const char* name;
    std::string flood;  // an overlong sequence with its end
  } cases[] = {
      {"CSI", "\x1b[" + digits + "c"},
      {"CSI with parameters and intermediates", "\x1b[?" + std::string(100000, ';') + "1 q"},
      {"a graphics reply", "\x1b_Gi=31;" + digits + "\x1b\\"},
  };
  const std::string after = "ab\x1b[?1;2c\x1b[Ac";
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", read " + std::to_string(chunk) + " at a time");
      ReplyFilter f;
      std::string passed;
      size_t most = 0;
      const std::string input = c.flood + after;
      for (size_t at = 0; at < input.size(); at += chunk) {
        f.Feed(reinterpret_cast<const uint8_t*>(input.data()) + at, std::min(chunk, input.size() - at), &passed);
        most = std::max(most, f.HeldBytes());
      }
      EXPECT_LE(most, caller_limits::kMaxStringSequenceBytes);
      EXPECT_EQ("ab\x1b[Ac", passed.size() > 64 ? passed.substr(0, 64) + "..." : passed);
      EXPECT_TRUE(f.Done());
      EXPECT_FALSE(f.Holding());
    }
  }
  // One that stops coming: a string ends with the Escape time-out, as a held Escape
  // does; a CSI at its final byte whenever that comes (the time-out does not make its
  // parameters keys). Nothing of either is a key; the keys after it are.
  const struct {
    const char* name;
    std::string start, more, passed;
  } unended[] = {
      {"a string", "\x1b_G" + digits, "12xy", "12xy"},
      {"a CSI", "\x1b[" + digits, "12xy", "y"},
  };
  for (const auto& c : unended) {
    SCOPED_TRACE(c.name);
    ReplyFilter f;
    std::string passed;
    f.Feed(reinterpret_cast<const uint8_t*>(c.start.data()), c.start.size(), &passed);
    f.Release(&passed);
    f.Feed(reinterpret_cast<const uint8_t*>(c.more.data()), c.more.size(), &passed);
    EXPECT_EQ(c.passed, passed);
  }
}

class Environment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
      else unsetenv(it->name.c_str());
    }
  }

 private:
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> saved_;
};

TEST(TerminalQueries, TheCallersTerminalTypeDecidesTheKeys) {
  struct Case {
    const char* type;  // as the host passes it (lower case)
    bool bbsKeys;      // 127 is Delete
  };
  const Case cases[] = {{"ansi-bbs", true}, {"syncterm", true}, {"pcansi", true}, {"xterm", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TerminalSettings s;
    s.terminalType = c.type;
    TerminalOptions o = DecideTerminalOptions(s, TerminalReplies{});
    EXPECT_EQ(c.bbsKeys, o.bbsKeys);
    EXPECT_EQ(c.type, o.keysTerm);
    // What the keys make of 127 follows.
    TerminalKeys keys(false, o.bbsKeys, o.keysTerm);
    std::vector<TerminalKey> out;
    const uint8_t del = 127;
    keys.Push(&del, 1);
    keys.Decode(&out, true);
    ASSERT_EQ(1u, out.size());
    // Delete: scan code 0x53; Backspace: 0x0E with 8.
    EXPECT_EQ(c.bbsKeys ? K(0x53, 0) : K(0x0E, 8), out[0]);
  }
}

TEST(TerminalQueries, ChoicesFollowSettingsThenRepliesThenTheLocale) {
  struct Case {
    const char* name;
    const char* lang;
    const char* colorterm;
    const char* graphics;  // MORVA_TERM_GRAPHICS
    TerminalReplies replies;
    bool utf8, trueColour;
    GraphicsTier tier;
  };
  TerminalReplies none, sixel, kitty, cterm, oldCterm;
  sixel.answered = sixel.sixel = true;
  kitty.answered = kitty.kitty = true;
  cterm.answered = cterm.sixel = true;
  cterm.ctermVersion = 1318;
  oldCterm.answered = true;
  oldCterm.ctermVersion = 1100;
  const Case cases[] = {
      {"no reply, plain", "C", nullptr, nullptr, none, false, false, GraphicsTier::Blocks16},
      {"no reply, UTF-8 and 24-bit", "en_GB.UTF-8", "truecolor", nullptr, none, true, true, GraphicsTier::Blocks},
      {"sixel wins over colours", "C.utf8", "24bit", nullptr, sixel, true, true, GraphicsTier::Sixel},
      {"kitty", "C.UTF-8", "truecolor", nullptr, kitty, true, true, GraphicsTier::Kitty},
      {"a CTerm: code page 437, 16 colours, sixel", "C.UTF-8", "truecolor", nullptr, cterm, false, false,
       GraphicsTier::Sixel},
      {"an old CTerm: blocks in 16 colours", "C.UTF-8", nullptr, nullptr, oldCterm, false, false,
       GraphicsTier::Blocks16},
      {"a setting wins over a reply", "C.UTF-8", "truecolor", "blocks16", sixel, true, true, GraphicsTier::Blocks16},
  };
  for (const Case& c : cases) {
    Environment env;
    env.Set("LC_ALL", nullptr);
    env.Set("LC_CTYPE", nullptr);
    env.Set("LANG", c.lang);
    env.Set("COLORTERM", c.colorterm);
    env.Set("MORVA_TERM_GRAPHICS", c.graphics);
    env.Set("MORVA_TERM_COLOR", nullptr);
    env.Set("MORVA_TERM_CHARSET", nullptr);
    TerminalSettings settings;
    std::string error;
    ASSERT_TRUE(ReadTerminalSettings(&settings, &error)) << error;
    TerminalOptions o = DecideTerminalOptions(settings, c.replies);
    EXPECT_EQ(c.utf8, o.utf8) << c.name;
    EXPECT_EQ(c.trueColour, o.trueColour) << c.name;
    EXPECT_EQ(GraphicsTierName(c.tier), std::string(GraphicsTierName(o.graphics))) << c.name;
  }
  Environment env;
  env.Set("MORVA_TERM_COLOR", "256");
  TerminalSettings settings;
  std::string error;
  EXPECT_FALSE(ReadTerminalSettings(&settings, &error));
  EXPECT_NE(std::string::npos, error.find("24bit or 16")) << error;
}

// A caller's terminal whose locale the host does not know (TerminalLink's
// kLinkUtf8UnlessBbsTerminal): UTF-8 unless it is a BBS terminal program, by its answer
// or its type; the locale is not asked, a setting still wins.
TEST(TerminalQueries, ACallersTerminalWithoutALocaleIsUtf8UnlessABbsTerminalProgram) {
  struct Case {
    const char* name;
    const char* lang;
    const char* charset;  // MORVA_TERM_CHARSET
    const char* type;     // the link's terminal type
    bool cterm;
    bool utf8;
  };
  const Case cases[] = {
      {"no answer, a plain locale", "C", nullptr, "", false, true},
      {"a CTerm, a UTF-8 locale", "C.UTF-8", nullptr, "", true, false},
      {"a BBS terminal's type", "C.UTF-8", nullptr, "syncterm", false, false},
      {"an xterm's type", "C", nullptr, "xterm", false, true},
      {"a setting over the answer", "C", "utf8", "", true, true},
      {"a setting over no answer", "C.UTF-8", "cp437", "", false, false},
  };
  for (const Case& c : cases) {
    Environment env;
    env.Set("LC_ALL", nullptr);
    env.Set("LC_CTYPE", nullptr);
    env.Set("LANG", c.lang);
    env.Set("MORVA_TERM_CHARSET", c.charset);
    TerminalSettings settings;
    std::string error;
    ASSERT_TRUE(ReadTerminalSettings(&settings, &error)) << error;
    settings.utf8UnlessBbs = true;
    settings.terminalType = c.type;
    TerminalReplies replies;
    replies.answered = true;
    if (c.cterm) replies.ctermVersion = 1100;
    EXPECT_EQ(c.utf8, DecideTerminalOptions(settings, replies).utf8) << c.name;
  }
}

// ---- the painter against libvterm ----

class VtScreen {
 public:
  VtScreen(int columns, int rows) : columns_(columns), rows_(rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtScreen() { vterm_free(vt_); }
  void Write(const std::string& s) { vterm_input_write(vt_, s.data(), s.size()); }
  // Whether every cell shows `cells` as a terminal would.
  std::string Differences(const std::vector<TermCell>& cells, bool sixteen = false) const {
    for (int row = 0; row < rows_; ++row)
      for (int col = 0; col < columns_; ++col) {
        const TermCell& want = cells[static_cast<size_t>(row * columns_ + col)];
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        char buf[4];
        size_t n = Cp437GlyphToUtf8(want.ch, buf);
        const char* p = buf;
        uint32_t cp = NextUtf8(&p, buf + n);
        uint32_t shown = c.chars[0] ? c.chars[0] : ' ';
        std::string where = "(" + std::to_string(col) + "," + std::to_string(row) + ")";
        if (shown != cp) return where + " glyph";
        if ((c.attrs.blink != 0) != want.blink) return where + " blink";
        bool blank = want.ch == ' ' || want.ch == 0 || want.ch == 255;
        if (sixteen) {
          int fg = c.fg.indexed.idx + (c.attrs.bold ? 8 : 0), bg = c.bg.indexed.idx;
          static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
          if (!blank && (!VTERM_COLOR_IS_INDEXED(&c.fg) || kPcColours[kPcOfAnsi[fg & 7] + (fg & 8)] !=
                                                              kPcColours[NearestPcColour(want.fg, 16)]))
            return where + " foreground";
          if (!VTERM_COLOR_IS_INDEXED(&c.bg) || kPcColours[kPcOfAnsi[bg & 7]] != kPcColours[NearestPcColour(want.bg, 8)])
            return where + " background";
          continue;
        }
        VTermColor fg = c.fg, bg = c.bg;
        vterm_screen_convert_color_to_rgb(screen_, &fg);
        vterm_screen_convert_color_to_rgb(screen_, &bg);
        uint32_t f = static_cast<uint32_t>(fg.rgb.red) << 16 | fg.rgb.green << 8 | fg.rgb.blue;
        uint32_t b = static_cast<uint32_t>(bg.rgb.red) << 16 | bg.rgb.green << 8 | bg.rgb.blue;
        if (!blank && f != (want.fg & 0xFFFFFF)) return where + " foreground";
        if (want.ch != 219 && b != (want.bg & 0xFFFFFF)) return where + " background";
      }
    return "";
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  int columns_, rows_;
  VTerm* vt_;
  VTermScreen* screen_;
};

std::vector<TermCell> PseudoRandomCells(int count, uint32_t seed) {
  std::vector<TermCell> cells(static_cast<size_t>(count));
  for (TermCell& c : cells) {
    seed = seed * 1103515245 + 12345;
    c.ch = static_cast<uint8_t>(seed >> 16);
    c.fg = kPcColours[(seed >> 8) & 15];
    c.bg = kPcColours[(seed >> 12) & 7] ^ ((seed >> 24) & 3);
    c.blink = (seed >> 27) % 7 == 0;
  }
  return cells;
}

TEST(CellPainter, EveryCellArrivesAndChangesConvergeUnderAnyBudget) {
  for (bool sixteen : {false, true}) {
    for (size_t budget : {SIZE_MAX, size_t{200}, size_t{7}}) {
      SCOPED_TRACE(std::string(sixteen ? "16 colours" : "24-bit") + ", budget " + std::to_string(budget));
      // A terminal wider and taller than the screen: the painter draws in its corner.
      VtScreen vt(90, 30);
      CellPainter painter({true, !sixteen});
      for (int step = 0; step < 3; ++step) {
        std::vector<TermCell> cells = PseudoRandomCells(80 * 25, static_cast<uint32_t>(step * 77 + 1));
        if (step == 2) cells[5].ch = cells[6].ch = 0;  // a small change after a big one
        std::string out;
        int paints = 0;
        bool done = false;
        while (!done && paints < 100000) {
          out.clear();
          done = painter.Paint(cells.data(), 80, 25, 10, 20, true, budget, &out);
          vt.Write(out);
          ++paints;
        }
        ASSERT_TRUE(done);
        VTermPos cursor = vt.Cursor();
        EXPECT_EQ(20, cursor.row);
        EXPECT_EQ(10, cursor.col);
        // The corner, as the terminal shows it.
        std::vector<TermCell> want(90 * 30);
        for (int r = 0; r < 30; ++r)
          for (int c = 0; c < 90; ++c) {
            TermCell t;  // outside the corner: the terminal's untouched blank
            if (r < 25 && c < 80) t = cells[static_cast<size_t>(r * 80 + c)];
            want[static_cast<size_t>(r * 90 + c)] = t;
          }
        std::string d = vt.Differences(want, sixteen);
        // Outside the corner nothing was drawn: only glyphs are compared there.
        if (!d.empty() && d.find(" glyph") == std::string::npos) {
          int col = std::atoi(d.c_str() + 1);
          int row = std::atoi(d.c_str() + d.find(',') + 1);
          if (col >= 80 || row >= 25) d.clear();
        }
        EXPECT_EQ("", d) << "step " << step;
      }
    }
  }
}

TEST(CellPainter, AChangedCellCostsItsCharacterAndWhatItsColourNeeds) {
  VtScreen vt(80, 25);
  CellPainter painter({true, true});
  std::vector<TermCell> cells(80 * 25);
  for (TermCell& c : cells) {
    c.ch = '.';
    c.fg = 0x555555;
  }
  std::string out;
  ASSERT_TRUE(painter.Paint(cells.data(), 80, 25, 17, 15, true, SIZE_MAX, &out));
  vt.Write(out);
  // Typing white characters at the cursor, which then moves right: the first costs its
  // colour and its character, the next, in the same colour, its character alone.
  struct Typed {
    int column;
    uint8_t ch;
    const char* sent;
  };
  for (const Typed& t : {Typed{17, 'J', "\x1b[38;5;231mJ"}, Typed{18, 'e', "e"}}) {
    cells[15 * 80 + t.column].ch = t.ch;
    cells[15 * 80 + t.column].fg = 0xFFFFFF;
    out.clear();
    ASSERT_TRUE(painter.Paint(cells.data(), 80, 25, t.column + 1, 15, true, SIZE_MAX, &out));
    EXPECT_EQ(t.sent, out) << "typing " << t.ch;
    vt.Write(out);
  }
  EXPECT_EQ("", vt.Differences(cells));
  // Nothing changed: nothing is sent.
  out.clear();
  ASSERT_TRUE(painter.Paint(cells.data(), 80, 25, 19, 15, true, SIZE_MAX, &out));
  EXPECT_EQ("", out);
}

TEST(CellPainter, CodePage437OutputSendsBytesAndNoControlCodes) {
  CellPainter painter({false, false});
  std::vector<TermCell> cells(4);
  cells[0].ch = 0xB0;
  cells[1].ch = 27;
  cells[2].ch = 0;
  cells[3].ch = 'x';
  std::string out;
  painter.Paint(cells.data(), 4, 1, 0, 0, false, SIZE_MAX, &out);
  EXPECT_NE(std::string::npos, out.find("\xb0\xfe x"));
  // Apart from the sequences' own ESC, no control code reaches the terminal.
  for (char ch : out) {
    uint8_t b = static_cast<uint8_t>(ch);
    EXPECT_TRUE(b >= 0x20 || b == 0x1b || b == '\r' || b == '\n') << int(b);
  }
}

// ---- pictures ----

class PictureTest : public ::testing::Test, public MachineFixture {};

TEST_F(PictureTest, KittyPictureCarriesTheScreensColoursInChunks) {
  BiosSetVideoMode(0x13);
  for (int i = 0; i < 64000; ++i) Vga.graphics[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::string out;
  AppendKittyPicture(Vga, 80, 25, &out);
  ASSERT_EQ(0u, out.find("\x1b_Ga=T,f=24,o=z,s=320,v=200,i=1,p=1,q=2,C=1,c=80,r=25,m=1;"));
  // Join the chunks' data, each at most 4096 bytes.
  std::string data;
  size_t at = 0;
  int chunks = 0;
  while ((at = out.find("\x1b_G", at)) != std::string::npos) {
    size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
    ASSERT_LE(end - semi - 1, 4096u);
    data += out.substr(semi + 1, end - semi - 1);
    at = end + 2;
    ++chunks;
  }
  EXPECT_GT(chunks, 1);
  EXPECT_NE(std::string::npos, out.rfind("m=0;"));
  // Base64, then zlib.
  std::vector<uint8_t> packed;
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : data) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (ch == '=') break;
    acc = acc << 6 | static_cast<uint32_t>(std::strchr(digits, ch) - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      packed.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  std::vector<uint8_t> rgb(320 * 200 * 3);
  uLongf size = rgb.size();
  ASSERT_EQ(Z_OK, uncompress(rgb.data(), &size, packed.data(), packed.size()));
  ASSERT_EQ(rgb.size(), size);
  const uint32_t* colours = DacColours(Vga);
  for (int i = 0; i < 64000; i += 97) {
    uint32_t c = colours[Vga.graphics[i]];
    ASSERT_EQ(((c >> 16) & 0xFF), rgb[static_cast<size_t>(i) * 3]) << i;
    ASSERT_EQ(((c >> 8) & 0xFF), rgb[static_cast<size_t>(i) * 3 + 1]) << i;
    ASSERT_EQ((c & 0xFF), rgb[static_cast<size_t>(i) * 3 + 2]) << i;
  }
}

TEST_F(PictureTest, SixelPictureDecodesToTheScreenDoubled) {
  BiosSetVideoMode(0x13);
  BlitPicture(319, 165, 0, 0, TitlePicture, sizeof TitlePicture);
  std::string out;
  ASSERT_TRUE(AppendSixelPicture(Vga, 640, 400, &out));
  ASSERT_EQ(0u, out.find("\x1bP"));
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colours = 0;
  ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(out.data()),
                                               static_cast<int>(out.size()), &pixels, &width, &height, &palette,
                                               &colours, nullptr)));
  EXPECT_EQ(640, width);
  EXPECT_EQ(400, height);
  const uint32_t* dac = DacColours(Vga);
  int wrong = 0;
  for (int y = 0; y < 400; y += 3)
    for (int x = 0; x < 640; x += 5) {
      uint32_t want = dac[Vga.graphics[(y / 2) * 320 + x / 2]] & 0xFFFFFF;
      const unsigned char* p = palette + pixels[y * width + x] * 3;
      uint32_t got = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
      // Sixel colours are percentages: within 1.5% of each channel.
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((want >> s) & 0xFF) - static_cast<int>((got >> s) & 0xFF)) > 4) ++wrong;
    }
  EXPECT_EQ(0, wrong);
  free(pixels);
  free(palette);
}

// The picture's size in a sixel's raster attributes ("Pan;Pad;Ph;Pv), or 0x0.
std::pair<int, int> SixelRasterSize(const std::string& sixel) {
  size_t q = sixel.find('"');
  if (q == std::string::npos) return {0, 0};
  int pan = 0, pad = 0, w = 0, h = 0;
  if (std::sscanf(sixel.c_str() + q + 1, "%d;%d;%d;%d", &pan, &pad, &w, &h) != 4) return {0, 0};
  return {w, h};
}

TEST_F(PictureTest, TheSixelPictureFitsTheCellsTheTerminalReports) {
  BiosSetVideoMode(0x13);
  BlitPicture(319, 165, 0, 0, TitlePicture, sizeof TitlePicture);
  struct Case {
    const char* name;
    std::string replies;  // what the terminal answers before its device attributes
    int rows;             // the terminal's rows (80 columns or more)
    int cellWidth, cellHeight;  // the cell the picture must fit (80x25 of them at most)
    int width, height;          // the picture's size
  };
  // The terminal's last row is left free (a picture reaching it scrolls the terminal).
  const Case cases[] = {
      {"8x16 cells, 26 rows: doubled", "\x1b[6;16;8t\x1b[4;416;640t", 26, 8, 16, 640, 400},
      {"8x16 cells, 25 rows: 24 rows of them", "\x1b[6;16;8t\x1b[4;400;640t", 25, 8, 16, 614, 384},
      {"xterm's default font, 6x13", "\x1b[6;13;6t\x1b[4;325;480t", 25, 6, 13, 480, 312},
      {"10x20 cells: doubled, sharp", "\x1b[6;20;10t", 25, 10, 20, 640, 400},
      {"20x40 cells: four times, sharp", "\x1b[6;40;20t", 25, 20, 40, 1280, 800},
      {"only the text area, 7x14 cells", "\x1b[4;350;560t", 25, 7, 14, 538, 336},
      {"no answer: cells smaller than any common font assumed", "", 25, 6, 12, 461, 288},
      {"a cell too large to believe: the assumed one", "\x1b[6;99999;99999t", 25, 6, 12, 461, 288},
      {"a cell of 0: the assumed one", "\x1b[6;0;0t", 25, 6, 12, 461, 288},
      {"8x16 on 24 rows", "\x1b[6;16;8t", 24, 8, 16, 589, 368},
      {"wide cells, 16x16: no wider than square pixels", "\x1b[6;16;16t", 25, 16, 16, 614, 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyFilter f;
    std::string passed;
    const std::string in = c.replies + "\x1b[?63;4c";
    f.Feed(reinterpret_cast<const uint8_t*>(in.data()), in.size(), &passed);
    EXPECT_EQ("", passed);
    PictureSize size = FitPicture(CellSizeFrom(f.replies(), 80, c.rows), 80, c.rows);
    std::string out;
    ASSERT_TRUE(AppendSixelPicture(Vga, size.width, size.height, &out));
    std::pair<int, int> header = SixelRasterSize(out);
    EXPECT_EQ(c.width, header.first);
    EXPECT_EQ(c.height, header.second);
    // Never wider than 80 cells, never taller than 25 or the terminal's rows but its last.
    EXPECT_LE(header.first, 80 * c.cellWidth);
    EXPECT_LE(header.second, std::min(c.rows - 1, 25) * c.cellHeight);
  }
}

// ---- text in the ROM fonts ----

// What was found, row by row: "y:TEXT" with the characters in order of x.
std::vector<std::string> Lines(std::vector<FoundGlyph> found) {
  std::sort(found.begin(), found.end(), [](const FoundGlyph& a, const FoundGlyph& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  std::vector<std::string> lines;
  int y = -1;
  for (const FoundGlyph& g : found) {
    if (g.y != y) {
      lines.push_back(std::to_string(g.y) + ":");
      y = g.y;
    }
    lines.back().push_back(static_cast<char>(g.ch));
  }
  return lines;
}

TEST_F(PictureTest, TheTitleMenusTextIsFoundOverItsPictureAndNothingElse) {
  DrawTitleMenuStill();
  std::vector<FoundGlyph> found;
  FindRomText(Vga.graphics, &found);
  EXPECT_EQ((std::vector<std::string>{"153:APPLYASAN:", "180:ARTISTCODERMUSICIAN"}), Lines(found));
  // The selected item's colour is its style's, not the others'.
  for (const FoundGlyph& g : found) {
    if (g.y == 180 && g.x < 110) {
      EXPECT_EQ(84, g.colour);
    } else if (g.y == 180) {
      EXPECT_EQ(26, g.colour);
    }
  }
  // Moving the selection: the glyphs found before are checked, not searched again.
  DrawFontText(45, 180, Pstr("ARTIST"), 1);
  KeepRomText(Vga.graphics, &found);
  EXPECT_EQ((std::vector<std::string>{"153:APPLYASAN:", "180:ARTISTCODERMUSICIAN"}), Lines(found));
  EXPECT_EQ(26, found[found.size() - 14].colour);
  // Text that is gone is dropped.
  std::memset(Vga.graphics + 150 * 320, 0, 320 * 20);
  KeepRomText(Vga.graphics, &found);
  EXPECT_EQ((std::vector<std::string>{"180:ARTISTCODERMUSICIAN"}), Lines(found));
}

TEST_F(PictureTest, TheAdvertisementsLineIsFoundUnderTheTurningPictureAndNothingInIt) {
  BiosSetVideoMode(0x13);
  SelectFontVariant(kAdvertFont);
  FetchFontPointer();
  BuildTrigTables();
  const uint8_t angles[] = {0, 40, 97, 200};
  const uint8_t zooms[] = {3, 60, 127, 250};
  for (int i = 0; i < 4; ++i) {
    DrawRotozoom(static_cast<uint16_t>(i * 9000), static_cast<uint16_t>(i * 3000), angles[i], zooms[i]);
    std::vector<FoundGlyph> found;
    FindRomText(Vga.graphics, &found);
    EXPECT_EQ(std::vector<std::string>{}, Lines(found)) << "frame " << i;
    DrawFontText(20, 185, Pstr("CALL KELMIRR: 24H"), 1);
    FindRomText(Vga.graphics, &found);
    EXPECT_EQ(std::vector<std::string>{"185:CALLKELMIRR:24H"}, Lines(found)) << "frame " << i;
    std::memset(Vga.graphics + 183 * 320, 0, 17 * 320);
  }
}

// A glyph's pixels at (x, y) from the 8x8 ROM font, row r in colour `colours[r]`.
void PutGlyph(int x, int y, uint8_t ch, const int colours[8]) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (VgaFont8x8[ch * 8 + r] & (0x80 >> c)) Vga.graphics[(y + r) * 320 + x + c] = static_cast<uint8_t>(colours[r]);
}

TEST_F(PictureTest, ALettersShapeInUnrelatedColoursIsNoText) {
  BiosSetVideoMode(0x13);
  const int ramp[8] = {40, 41, 42, 43, 44, 45, 46, 47};
  const int flat[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  const int scattered[8] = {40, 91, 13, 77, 2, 150, 33, 60};
  PutGlyph(100, 20, 'A', ramp);
  PutGlyph(108, 20, 'B', ramp);
  PutGlyph(100, 60, 'C', flat);
  PutGlyph(108, 60, 'D', flat);
  PutGlyph(100, 100, 'E', scattered);
  PutGlyph(108, 100, 'F', scattered);
  std::vector<FoundGlyph> found;
  FindRomText(Vga.graphics, &found);
  EXPECT_EQ((std::vector<std::string>{"20:AB", "60:CD"}), Lines(found));
}

// The terminal draws its own cursor and blinks by the attribute: its pacer neither wakes
// nor presents for their flips, yet sees every real change; and it tells a picture's
// pixels from its palette, for what the host derives from the pixels alone (the text).
TEST_F(PictureTest, TheTerminalsPacerSleepsThroughFlipsAndTellsPixelsFromPalette) {
  constexpr uint64_t kFrame = timing::kTicksPerFrame;
  BiosSetVideoMode(0x03);
  Vga.text[1] |= 0x80;  // a blinking character as well as the cursor
  FramePacer window, terminal;
  terminal.IgnoreFlips();
  for (FramePacer* p : {&window, &terminal}) {
    ASSERT_NE(FramePacer::Step::Nothing, p->Check(Vga, 3 * kFrame));
    p->Presented(Vga, 3 * kFrame);
  }
  EXPECT_EQ(8 * kFrame, window.NextWake(Vga, 4 * kFrame));
  EXPECT_EQ(FramePacer::Step::Present, window.Check(Vga, 8 * kFrame));
  EXPECT_EQ(UINT64_MAX, terminal.NextWake(Vga, 4 * kFrame));
  for (uint64_t frame : {8, 16, 24, 40})
    EXPECT_EQ(FramePacer::Step::Nothing, terminal.Check(Vga, frame * kFrame)) << frame;
  ++Vga.cursorOffset;
  EXPECT_EQ(FramePacer::Step::Present, terminal.Check(Vga, 41 * kFrame));
  terminal.Presented(Vga, 41 * kFrame);
  EXPECT_FALSE(terminal.MemoryChanged(Vga));

  BiosSetVideoMode(0x13);
  EXPECT_TRUE(terminal.MemoryChanged(Vga));  // another mode
  terminal.Check(Vga, 50 * kFrame);
  terminal.Presented(Vga, 50 * kFrame);
  EXPECT_FALSE(terminal.MemoryChanged(Vga));
  Vga.dac[5][0] ^= 1;  // a step of a fade: a new picture, the same pixels
  EXPECT_EQ(FramePacer::Step::Present, terminal.Check(Vga, 51 * kFrame));
  EXPECT_FALSE(terminal.MemoryChanged(Vga));
  terminal.Presented(Vga, 51 * kFrame);
  Vga.graphics[63999] ^= 1;
  EXPECT_TRUE(terminal.MemoryChanged(Vga));
  Vga.graphics[63999] ^= 1;
  EXPECT_FALSE(terminal.MemoryChanged(Vga));
  terminal.Forget();
  EXPECT_TRUE(terminal.MemoryChanged(Vga));  // nothing known
}

// ---- DOS standard output ----

class ConsoleHost : public TestHost {
 public:
  bool StandardOutputIsConsole() const override { return console; }
  bool console = true;
};

TEST(DosStandardOutput, ToTheConsoleWhereTheHostSaysSoElseToTheProcess) {
  ConsoleHost host;
  ActiveHost = &host;
  ResetMachine();
  ConsoleInit();
  GotoXY(5, 3);
  const uint8_t bytes[] = {'a', 0, 'b', '\r', '\n', 'c', 7, 8, 'd', 0xB0};
  DosWriteStandardOutput(bytes, sizeof bytes);
  // a, the blank of 0 and b on row 3; CR LF to row 4; c, the bell, a step back, d over c.
  EXPECT_EQ('a', Vga.text[(2 * 80 + 4) * 2]);
  EXPECT_EQ(0, Vga.text[(2 * 80 + 5) * 2]);
  EXPECT_EQ('b', Vga.text[(2 * 80 + 6) * 2]);
  EXPECT_EQ('d', Vga.text[(3 * 80 + 0) * 2]);
  EXPECT_EQ(0xB0, Vga.text[(3 * 80 + 1) * 2]);
  EXPECT_EQ(3, WhereX());
  EXPECT_EQ(4, WhereY());

  host.console = false;
  uint8_t before[kTextPageSize];
  std::memcpy(before, Vga.text, sizeof before);
  testing::internal::CaptureStdout();
  DosWriteStandardOutput(bytes, sizeof bytes);
  std::string written = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes), written);
  EXPECT_EQ(0, std::memcmp(before, Vga.text, sizeof before));
  ActiveHost = nullptr;
}

}  // namespace
