// The PC speaker on the I/O bus, and the BIOS's beeps through it: the console's bell and
// the keyboard's beep for a key lost to a full buffer.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "bios_beep.h"
#include "bios_keyboard.h"
#include "display_timing.h"
#include "dos_console.h"
#include "dos_runtime.h"
#include "host.h"
#include "io_bus.h"
#include "machine.h"
#include "pc_speaker.h"
#include "test_host.h"

namespace {

class Speaker : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Start();
    host.now = 1'000'000;
    // Every wait is noted; `duringWait` plays a host that takes in input while time passes.
    host.beforeWait = [this](uint64_t ticks) {
      waits.push_back({host.now, ticks});
      if (duringWait) duringWait();
    };
    ConsoleInit();
  }
  void TearDown() override { ActiveHost = nullptr; }

  std::vector<SpeakerChange> Changes() {
    std::vector<SpeakerChange> changes;
    SpeakerChange c;
    while (SpeakerTakeChange(&c)) changes.push_back(c);
    return changes;
  }

  TestHost host;
  std::vector<std::pair<uint64_t, uint64_t>> waits;  // (from, until)
  std::function<void()> duringWait;
};

struct PortWrite {
  uint16_t port;
  uint8_t value;
};

// Each write happens 100 ticks after the one before, so a change's time tells which
// write made it.
TEST_F(Speaker, PortsSoundTheTimersSquareWaveOnlyThroughBothGateBits) {
  struct Case {
    const char* name;
    std::vector<PortWrite> writes;
    bool on;
    uint16_t divisor;
    std::vector<int> changedAt;  // indexes of the writes that changed what sounds
  } cases[] = {
      {"mode 3, low then high byte, both gate bits", {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x03}},
       true, 0x0533, {3}},
      {"gate open before the count", {{0x61, 0x03}, {0x43, 0xB6}, {0x42, 0xA6}, {0x42, 0x02}}, true, 0x02A6, {3}},
      {"timer gate only", {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x01}}, false, 0, {}},
      {"speaker data only", {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x02}}, false, 0, {}},
      {"half a count written", {{0x61, 0x03}, {0x43, 0xB6}, {0x42, 0x33}}, false, 0, {}},
      {"mode 2 is no square wave", {{0x43, 0xB4}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x03}}, false, 0, {}},
      {"mode 7 is mode 3", {{0x43, 0xBE}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x03}}, true, 0x0533, {3}},
      {"low byte only", {{0x43, 0x96}, {0x42, 0x40}, {0x61, 0x03}}, true, 0x0040, {2}},
      {"high byte only", {{0x43, 0xA6}, {0x42, 0x04}, {0x61, 0x03}}, true, 0x0400, {2}},
      {"count 0 is 65,536", {{0x43, 0xB6}, {0x42, 0x00}, {0x42, 0x00}, {0x61, 0x03}}, true, 0, {3}},
      {"channel 0's control word leaves channel 2 alone",
       {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x03}, {0x43, 0x36}, {0x40, 0x00}}, true, 0x0533, {3}},
      {"a new count while sounding changes the tone",
       {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x03}, {0x42, 0xA6}, {0x42, 0x02}}, true, 0x02A6, {3, 5}},
      {"a control word stops the channel until its count",
       {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x03}, {0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}}, true,
       0x0533, {3, 4, 6}},
      {"gate closed again", {{0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x61, 0x03}, {0x61, 0x00}}, false, 0, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    const uint64_t start = host.now;
    for (const PortWrite& w : c.writes) {
      host.now += 100;
      PortOut(w.port, w.value);
    }
    uint16_t divisor = 0xFFFF;
    EXPECT_EQ(c.on, SpeakerOn(&divisor));
    if (c.on) {
      EXPECT_EQ(c.divisor, divisor);
    }
    std::vector<SpeakerChange> changes = Changes();
    ASSERT_EQ(c.changedAt.size(), changes.size());
    for (size_t i = 0; i < changes.size(); ++i)
      EXPECT_EQ(start + 100 * (c.changedAt[i] + 1), changes[i].time) << "change " << i;
    if (!changes.empty()) {
      EXPECT_EQ(c.on, changes.back().on);
      if (c.on) {
        EXPECT_EQ(c.divisor, changes.back().divisor);
      }
    }
  }
}

TEST_F(Speaker, PortBReadsBackItsLowBitsAndTheCountDoesNot) {
  PortOut(0x61, 0xFE);
  EXPECT_EQ(0x0E, PortIn(0x61));
  PortOut(0x43, 0xB6);
  PortOut(0x42, 0x12);
  EXPECT_EQ(0xFF, PortIn(0x42));
  ResetMachine();
  EXPECT_EQ(0x00, PortIn(0x61));
}

TEST_F(Speaker, RingKeepsTheNewestChangesAndResetEmptiesIt) {
  PortOut(0x43, 0xB6);
  PortOut(0x42, 0x33);
  PortOut(0x42, 0x05);
  for (int i = 0; i < kSpeakerChangeSlots + 6; ++i) {  // on, off, ..., off
    host.now += 10;
    PortOut(0x61, (i & 1) ? 0x00 : 0x03);
  }
  std::vector<SpeakerChange> changes = Changes();
  ASSERT_EQ(static_cast<size_t>(kSpeakerChangeSlots), changes.size());
  EXPECT_EQ(host.now, changes.back().time);
  EXPECT_FALSE(changes.back().on);
  EXPECT_EQ(host.now - 10 * (kSpeakerChangeSlots - 1), changes.front().time);

  PortOut(0x61, 0x03);
  ResetMachine();
  EXPECT_TRUE(Changes().empty());
  EXPECT_FALSE(SpeakerOn());
}

TEST_F(Speaker, DivisorsGiveTheirTones) {
  EXPECT_NEAR(896.0, SpeakerHz(kBellDivisor), 1.0);
  EXPECT_NEAR(1760.0, SpeakerHz(kKeyLostDivisor), 1.0);
  EXPECT_NEAR(18.2, SpeakerHz(0), 0.01);
}

// A beep: the tone on, its length of machine time waited out in one wait, the tone off,
// and port 0x61 as it was.
TEST_F(Speaker, BeepsSoundTheirToneForTheirLengthOfMachineTime) {
  struct Case {
    const char* name;
    std::function<void()> ring;
    uint16_t divisor;
    uint64_t microseconds;
  } cases[] = {
      {"the console's code 7", [] { WriteChar(7); }, 1331, 484'375},
      {"the teletype's bell", [] { BiosBell(); }, 1331, 484'375},
      {"a key into a full buffer",
       [] {
         while (KeyboardCount() < kKeyBufferSlots - 1) ASSERT_TRUE(KeyboardPut(MakeKey(0x1E, 'a')));
         EXPECT_FALSE(KeyboardPut(MakeKey(0x30, 'b')));
       },
       678, 62'500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    ConsoleInit();
    PortOut(0x61, 0x0C);  // bits the beep must leave as they are
    Changes();
    waits.clear();
    const uint64_t start = host.now;
    const int column = WhereX(), row = WhereY();
    c.ring();
    const uint64_t length = timing::TicksFromMicroseconds(c.microseconds);
    ASSERT_EQ(1u, waits.size());
    EXPECT_EQ(start, waits[0].first);
    EXPECT_EQ(start + length, waits[0].second);
    EXPECT_EQ(start + length, host.now);
    std::vector<SpeakerChange> changes = Changes();
    ASSERT_EQ(2u, changes.size());
    EXPECT_TRUE(changes[0].on);
    EXPECT_EQ(c.divisor, changes[0].divisor);
    EXPECT_EQ(start, changes[0].time);
    EXPECT_FALSE(changes[1].on);
    EXPECT_EQ(start + length, changes[1].time);
    EXPECT_EQ(0x0C, PortIn(0x61));
    EXPECT_EQ(column, WhereX());  // the bell is no glyph and moves nothing
    EXPECT_EQ(row, WhereY());
  }
}

// The keyboard's beep with a host that takes in keys while time passes (as a window
// does): a key that comes during the beep finds the buffer still full and is lost
// without a beep of its own, so the time passes once and the beep never runs inside
// itself; what was in the buffer stays.
TEST_F(Speaker, KeyDeliveredDuringTheKeyboardsBeepIsLostWithoutAnotherBeep) {
  std::vector<KeyStroke> before;
  for (int i = 0; i < kKeyBufferSlots - 1; ++i) {
    KeyStroke k = MakeKey(0x1E, static_cast<uint8_t>('a' + i));
    ASSERT_TRUE(KeyboardPut(k));
    before.push_back(k);
  }
  int nestedPuts = 0;
  duringWait = [&] {
    ++nestedPuts;
    EXPECT_FALSE(KeyboardPut(MakeKey(0x2C, 'z')));
  };
  Changes();
  EXPECT_FALSE(KeyboardPut(MakeKey(0x30, 'b')));
  EXPECT_EQ(1, nestedPuts);
  EXPECT_EQ(1u, waits.size());
  EXPECT_EQ(2u, Changes().size());

  // The beep is over: the next key that does not fit beeps again.
  duringWait = nullptr;
  EXPECT_FALSE(KeyboardPut(MakeKey(0x30, 'b')));
  EXPECT_EQ(2u, waits.size());

  std::vector<KeyStroke> after;
  while (KeyboardCount() > 0) after.push_back(BiosReadKey());
  EXPECT_EQ(before, after);
  // With room again, keys go in without a beep.
  EXPECT_TRUE(KeyboardPut(MakeKey(0x30, 'b')));
  EXPECT_EQ(2u, waits.size());
}

}  // namespace
