#include "typematic.h"

#include <cstdint>

void Typematic::Press(int key, std::vector<KeyStroke> strokes, uint64_t now) {
  key_ = key;
  strokes_ = std::move(strokes);
  next_ = now + kDelay;
}

void Typematic::SetStrokes(int key, std::vector<KeyStroke> strokes) {
  if (key == key_) strokes_ = std::move(strokes);
}

void Typematic::Release(int key) {
  if (key == key_) Stop();
}

void Typematic::Stop() {
  key_ = -1;
  strokes_.clear();
}

void Typematic::Due(uint64_t now, std::vector<KeyStroke>* out) {
  if (key_ < 0 || now < next_) return;
  uint64_t repeats = (now - next_) / kPeriod + 1;
  // After a long stall only a buffer's worth matters: the rest would be lost in a full
  // buffer anyway.
  if (repeats > kKeyBufferSlots) repeats = kKeyBufferSlots;
  for (uint64_t i = 0; i < repeats; ++i) out->insert(out->end(), strokes_.begin(), strokes_.end());
  next_ += ((now - next_) / kPeriod + 1) * kPeriod;
}

uint64_t Typematic::NextDue() const { return key_ < 0 || strokes_.empty() ? UINT64_MAX : next_; }
