#include "tone_generator.h"

#include <algorithm>
#include <cmath>

#include "display_timing.h"

ToneGenerator::ToneGenerator(uint32_t sampleRate, uint64_t start) : rate_(sampleRate), start_(start) {}

uint64_t ToneGenerator::SampleAt(uint64_t time) const {
  if (time <= start_) return 0;
  // Rounded up: the first sample whose time is not before `time`.
  unsigned __int128 scaled = static_cast<unsigned __int128>(time - start_) * rate_;
  return static_cast<uint64_t>((scaled + timing::kDotClockHz - 1) / timing::kDotClockHz);
}

uint64_t ToneGenerator::Position() const {
  return start_ + static_cast<uint64_t>(static_cast<unsigned __int128>(next_) * timing::kDotClockHz / rate_);
}

void ToneGenerator::Hear(const SpeakerChange& change) { changes_.push_back(change); }

void ToneGenerator::Apply(const SpeakerChange& change) {
  double hz = SpeakerHz(change.divisor);
  // A tone at or above half the sample rate cannot be played; the speaker's cone could
  // not follow it either.
  bool audible = change.on && hz < rate_ / 2.0;
  if (audible && !on_) phase_ = 0;  // the wave starts with its high half at the edge
  on_ = audible;
  step_ = audible ? static_cast<uint32_t>(std::lround(hz / rate_ * 4294967296.0)) : 0;
}

size_t ToneGenerator::Render(uint64_t until, int16_t* out, size_t capacity) {
  uint64_t end = std::min(SampleAt(until), next_ + capacity);
  size_t written = 0;
  while (next_ < end) {
    while (!changes_.empty() && SampleAt(changes_.front().time) <= next_) {
      Apply(changes_.front());
      changes_.pop_front();
    }
    uint64_t stop = end;
    if (!changes_.empty()) stop = std::min(stop, SampleAt(changes_.front().time));
    for (; next_ < stop; ++next_) {
      int16_t sample = 0;
      if (on_) {
        sample = phase_ < 0x80000000u ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        phase_ += step_;
      }
      if (out) out[written] = sample;
      ++written;
    }
  }
  return written;
}

void ToneGenerator::SkipSilenceTo(uint64_t time) {
  while (!changes_.empty() && SampleAt(changes_.front().time) <= next_) {
    Apply(changes_.front());
    changes_.pop_front();
  }
  if (on_) return;
  uint64_t target = SampleAt(time);
  if (!changes_.empty()) target = std::min(target, SampleAt(changes_.front().time));
  next_ = std::max(next_, target);
}
