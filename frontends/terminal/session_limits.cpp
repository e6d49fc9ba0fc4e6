/*
 * Keeps a session's time and idle limits as deadlines in machine ticks: Start sets both, KeyTyped
 * moves the idle limit's origin, and NextDeadline gives the earliest deadline to sleep until.
 */
#include "session_limits.h"

#include <algorithm>

#include "display_timing.h"

namespace {

uint64_t Ticks(int64_t milliseconds) { return timing::TicksFromMicroseconds(static_cast<uint64_t>(milliseconds) * 1000); }

}  // namespace

void SessionLimits::Start(const LinkLimit& time, const LinkLimit& idle, uint64_t now) {
  // A limit of 0 ms or less means none: UINT64_MAX, which no time reaches.
  timeDeadline_ = time.milliseconds > 0 ? now + Ticks(time.milliseconds) : UINT64_MAX;
  timeStatus_ = time.status;
  idleTicks_ = idle.milliseconds > 0 ? Ticks(idle.milliseconds) : 0;
  idleStatus_ = idle.status;
  lastKey_ = now;
}

// max keeps an earlier time from moving the idle origin back.
void SessionLimits::KeyTyped(uint64_t now) { lastKey_ = std::max(lastKey_, now); }

int SessionLimits::Passed(uint64_t now) const {
  if (now >= timeDeadline_) return timeStatus_;
  if (idleTicks_ != 0 && now >= lastKey_ + idleTicks_) return idleStatus_;
  return 0;
}

uint64_t SessionLimits::NextDeadline() const {
  return std::min(timeDeadline_, idleTicks_ != 0 ? lastKey_ + idleTicks_ : UINT64_MAX);
}
