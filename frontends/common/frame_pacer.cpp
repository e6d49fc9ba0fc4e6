/*
 * Decides at each check whether to present, refresh or wait, from the ScreenTracker's view of
 * change and the frame of the last show. Hosts call Check, then Presented or Refreshed once they
 * have shown the picture. Both record the frame, so a second show within it is held back as
 * pending, and NextWake turns a pending or forced show into a wake at the next frame's start.
 */
#include "frame_pacer.h"

#include <algorithm>

#include "display_timing.h"

FramePacer::FramePacer() : start_(std::chrono::steady_clock::now()) {}

uint64_t FramePacer::Now() const {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  return timing::TicksFromNanoseconds(static_cast<uint64_t>(ns));
}

FramePacer::Step FramePacer::Check(const VgaState& vga, uint64_t now) {
  uint64_t frame = timing::FrameNumber(now);
  lastCheckedFrame_ = frame;
  bool changed = tracker_.Changed(vga, now);
  // Pending is worked out afresh on every check; it stays set only while a wanted show waits for
  // the next frame.
  pending_ = false;
  if (!changed && !force_) return Step::Nothing;
  // Before the first present lastPresentFrame_ is 0, so presents_ > 0 keeps frame 0 from being
  // held back.
  if (presents_ > 0 && frame == lastPresentFrame_) {
    pending_ = true;
    return Step::Nothing;
  }
  return changed ? Step::Present : Step::Refresh;
}

void FramePacer::Presented(const VgaState& vga, uint64_t now) {
  tracker_.Remember(vga, now);
  force_ = false;
  pending_ = false;
  lastPresentFrame_ = timing::FrameNumber(now);
  if (presents_++ == 0) firstPresentAt_ = now;
  lastPresentAt_ = now;
  if (stats_) {
    recent_.push_back(now);
    while (now - recent_.front() >= timing::kDotClockHz) recent_.pop_front();
    peakPerSecond_ = std::max(peakPerSecond_, recent_.size());
  }
}

void FramePacer::Refreshed(uint64_t now) {
  force_ = false;
  // A refresh takes the frame's slot like a present, but leaves the tracker and the statistics as
  // they were.
  lastPresentFrame_ = timing::FrameNumber(now);
}

bool FramePacer::CheckedInFrameOf(uint64_t now) const { return timing::FrameNumber(now) == lastCheckedFrame_; }

uint64_t FramePacer::NextWake(const VgaState& vga, uint64_t now) const {
  uint64_t wake = flipsShown_ ? ScreenTracker::NextFlip(vga, now) : UINT64_MAX;
  // A change seen in a frame that was already presented shows at the next frame.
  if (pending_ || force_) wake = std::min(wake, (timing::FrameNumber(now) + 1) * timing::kTicksPerFrame);
  return wake;
}

double FramePacer::AverageRate() const {
  double seconds = static_cast<double>(timing::MicrosecondsFromTicks(lastPresentAt_ - firstPresentAt_)) / 1e6;
  // Counts intervals over time: 11 presents spread over 2 seconds give 10 / 2 = 5 a second.
  return presents_ > 1 && seconds > 0 ? static_cast<double>(presents_ - 1) / seconds : 0.0;
}
