// The PC speaker as audio samples, for any frontend that plays sound: the speaker's
// changes (pc_speaker.h) go in with their machine times, and 16-bit mono samples come
// out at the frontend's sample rate, a square wave at a moderate volume while the
// speaker is on and silence while it is off. Sample n stands for the machine time
// start + n / rate; a change takes effect at the first sample at or after its time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc_speaker.h"

class ToneGenerator {
 public:
  // A quarter of full scale: a square wave is loud for its amplitude.
  static constexpr int16_t kAmplitude = 8192;

  // Samples from machine time `start` on.
  ToneGenerator(uint32_t sampleRate, uint64_t start);

  // A change of the speaker; changes come in the order of their times.
  void Hear(const SpeakerChange& change);

  // Writes the samples that stand for machine times before `until`, at most
  // `capacity` of them, and returns how many it wrote.
  size_t Render(uint64_t until, int16_t* out, size_t capacity);

  // Moves on towards machine time `time` without producing the samples between, as
  // far as the speaker stays silent: a player that fell behind catches up in the
  // silence between sounds and never cuts one short. Never back.
  void SkipSilenceTo(uint64_t time);

  // The machine time of the next sample.
  uint64_t Position() const;
  // Whether a tone is sounding at the position or a change is still to come: the
  // samples from here on are not all silence.
  bool Busy() const { return on_ || !changes_.empty(); }
  uint32_t SampleRate() const { return rate_; }

 private:
  uint64_t SampleAt(uint64_t time) const;  // the first sample at or after `time`
  void Apply(const SpeakerChange& change);

  uint32_t rate_;
  uint64_t start_;
  uint64_t next_ = 0;  // index of the next sample
  std::deque<SpeakerChange> changes_;
  bool on_ = false;
  uint32_t phase_ = 0;  // of the square wave, a full turn being 2^32
  uint32_t step_ = 0;   // phase added each sample
};
