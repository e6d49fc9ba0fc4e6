// The keyboard's own key repeat, as a PC keyboard does it after power-on: a held key
// sends its keystrokes again after 500 ms, then 10.9 times a second, and only the key
// pressed last repeats. The host's own repeat events are not used, so the pace is the
// PC's whatever the desktop is set to.
#pragma once
#include <cstdint>
#include <vector>

#include "bios_keyboard.h"
#include "display_timing.h"

class Typematic {
 public:
  static constexpr uint64_t kDelay = timing::TicksFromMicroseconds(500'000);
  static constexpr uint64_t kPeriod = timing::TicksFromMicroseconds(1'000'000 * 10 / 109);

  // `key` went down at `now` and sent `strokes` (empty when its text is still to come).
  void Press(int key, std::vector<KeyStroke> strokes, uint64_t now);
  // The text a just-pressed key typed arrived.
  void SetStrokes(int key, std::vector<KeyStroke> strokes);
  void Release(int key);
  // Nothing repeats any more (a key without a keystroke went down, or the window lost
  // the keyboard).
  void Stop();
  // Appends the repeats due by `now`.
  void Due(uint64_t now, std::vector<KeyStroke>* out);
  // When the next repeat is due; UINT64_MAX when none is.
  uint64_t NextDue() const;

 private:
  int key_ = -1;
  std::vector<KeyStroke> strokes_;
  uint64_t next_ = 0;
};
