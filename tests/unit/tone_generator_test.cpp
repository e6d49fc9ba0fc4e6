// The speaker's tone as samples: the square wave's pitch, where its edges fall, and the
// same samples however the player asks for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "display_timing.h"
#include "pc_speaker.h"
#include "tone_generator.h"

namespace {

constexpr int16_t kA = ToneGenerator::kAmplitude;

std::vector<int16_t> RenderAll(ToneGenerator* tone, uint64_t until) {
  std::vector<int16_t> out(1 << 20);
  out.resize(tone->Render(until, out.data(), out.size()));
  return out;
}

// Sign changes between neighbouring non-zero samples.
int Crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i] > 0) != (s[i - 1] > 0)) ++n;
  return n;
}

TEST(ToneGenerator, SquareWaveHasTheDivisorsPitchAtEveryRate) {
  const uint16_t divisors[] = {1331, 678, 2711, 120, 6000};
  const uint32_t rates[] = {44100, 48000, 22050, 96000};
  for (uint32_t rate : rates) {
    for (uint16_t divisor : divisors) {
      ToneGenerator tone(rate, 0);
      tone.Hear({0, true, divisor});
      std::vector<int16_t> s = RenderAll(&tone, timing::kDotClockHz);  // one second
      ASSERT_EQ(rate, s.size());
      double hz = Crossings(s, 0, s.size()) / 2.0;
      EXPECT_NEAR(SpeakerHz(divisor), hz, 1.0) << divisor << " at " << rate;
      for (int16_t v : s) ASSERT_TRUE(v == kA || v == -kA) << divisor << " at " << rate;
    }
  }
}

// At 25,175 samples a second each sample is exactly 1000 ticks apart, so where an edge
// belongs can be told by hand: at the first sample whose time is not before the change.
TEST(ToneGenerator, EdgesFallOnTheFirstSampleAtOrAfterTheChange) {
  struct Case {
    uint64_t start, on, off;
    size_t firstOn, firstOff;
  } cases[] = {
      {0, 0, 5000, 0, 5},       {0, 1000, 5000, 1, 5}, {0, 999, 5001, 1, 6},   {0, 1001, 4999, 2, 5},
      {500, 1500, 2500, 1, 2},  {500, 0, 2000, 0, 2},  {7'000'000, 7'003'000, 7'010'001, 3, 11},
  };
  for (const Case& c : cases) {
    ToneGenerator tone(25'175, c.start);
    tone.Hear({c.on, true, 100});
    tone.Hear({c.off, false, 0});
    std::vector<int16_t> s = RenderAll(&tone, c.start + 20'000);
    ASSERT_EQ(20u, s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      bool sounding = i >= c.firstOn && i < c.firstOff;
      EXPECT_EQ(sounding, s[i] != 0) << "start " << c.start << " on " << c.on << " off " << c.off << " sample " << i;
    }
    // The wave starts with its high half at the edge.
    EXPECT_EQ(kA, s[c.firstOn]);
  }
}

TEST(ToneGenerator, ChunksOfAnySizeGiveTheSameSamples) {
  auto feed = [](ToneGenerator* tone) {
    tone->Hear({10'000, true, 1331});
    tone->Hear({3'000'000, true, 678});  // a new tone without a gap
    tone->Hear({4'000'000, false, 0});
    tone->Hear({4'000'000 + 12'345, true, 2000});
    tone->Hear({9'000'000, false, 0});
  };
  ToneGenerator whole(44100, 0);
  feed(&whole);
  std::vector<int16_t> expected = RenderAll(&whole, 10'000'000);

  ToneGenerator pieces(44100, 0);
  feed(&pieces);
  std::vector<int16_t> got;
  std::srand(7);
  uint64_t until = 0;
  while (got.size() < expected.size()) {
    // Sometimes a time, sometimes a small capacity limits the piece.
    until = std::min<uint64_t>(10'000'000, until + static_cast<uint64_t>(std::rand() % 40'000));
    int16_t buf[97];
    size_t n = pieces.Render(until, buf, static_cast<size_t>(1 + std::rand() % 97));
    got.insert(got.end(), buf, buf + n);
  }
  EXPECT_EQ(expected, got);
}

TEST(ToneGenerator, BusyUntilTheLastChangeIsPlayed) {
  ToneGenerator tone(44100, 0);
  EXPECT_FALSE(tone.Busy());
  tone.Hear({100'000, true, 1331});
  EXPECT_TRUE(tone.Busy());  // a change to come
  RenderAll(&tone, 200'000);
  EXPECT_TRUE(tone.Busy());  // sounding
  tone.Hear({300'000, false, 0});
  RenderAll(&tone, 300'000);
  EXPECT_TRUE(tone.Busy());  // the change is at the next sample, not yet played
  RenderAll(&tone, 300'600);
  EXPECT_FALSE(tone.Busy());
}

TEST(ToneGenerator, ToneAboveHalfTheSampleRateIsSilence) {
  ToneGenerator tone(44100, 0);
  tone.Hear({0, true, 27});  // 44,192 Hz
  for (int16_t v : RenderAll(&tone, 1'000'000)) ASSERT_EQ(0, v);
  tone.Hear({1'000'000, true, 55});  // 21,694 Hz: still below 22,050
  std::vector<int16_t> s = RenderAll(&tone, 2'000'000);
  EXPECT_NE(0, s.back());
}

// A player that fell behind skips ahead through silence only: it stops at the next
// sound and does not skip while one sounds, so no sound is cut short; never back.
TEST(ToneGenerator, SkipsOnlySilence) {
  ToneGenerator tone(25'175, 0);  // a sample every 1000 ticks
  tone.Hear({3'000, true, 100});
  tone.Hear({8'000, false, 0});
  tone.Hear({15'000, true, 100});
  tone.SkipSilenceTo(2'000);
  EXPECT_EQ(2'000u, tone.Position());
  tone.SkipSilenceTo(10'000);
  EXPECT_EQ(3'000u, tone.Position());  // the sound starts here
  std::vector<int16_t> s = RenderAll(&tone, 9'000);
  ASSERT_EQ(6u, s.size());
  for (size_t i = 0; i < 5; ++i) EXPECT_NE(0, s[i]) << i;  // the whole sound
  EXPECT_EQ(0, s[5]);
  tone.SkipSilenceTo(20'000);
  EXPECT_EQ(15'000u, tone.Position());
  tone.SkipSilenceTo(30'000);
  EXPECT_EQ(15'000u, tone.Position());  // sounding: nothing skipped
  EXPECT_NE(0, RenderAll(&tone, 16'000).at(0));
  tone.SkipSilenceTo(5'000);
  EXPECT_EQ(16'000u, tone.Position());
}

}  // namespace
