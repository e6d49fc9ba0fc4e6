// The limits a launcher sets on a session over a link (terminal_link.h), in the host's
// machine time: which one has passed, and when the next one will.
#pragma once
#include <cstdint>

#include "terminal_link.h"

class SessionLimits {
 public:
  // The limits, counted from `now`.
  void Start(const LinkLimit& time, const LinkLimit& idle, uint64_t now);
  // A key came at `now`: the idle limit counts from it.
  void KeyTyped(uint64_t now);
  // The status of the limit that has passed by `now` (the time limit before the idle
  // one), or 0.
  int Passed(uint64_t now) const;
  // The machine time the next limit passes at; UINT64_MAX when there is none.
  uint64_t NextDeadline() const;

 private:
  uint64_t timeDeadline_ = UINT64_MAX;
  int timeStatus_ = 0;
  uint64_t idleTicks_ = 0;  // 0: no idle limit
  uint64_t lastKey_ = 0;
  int idleStatus_ = 0;
};
