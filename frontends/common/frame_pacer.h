// Real-time pacing for the frontends that show the emulated PC as it runs (the window,
// the terminal): the machine clock from the host's steady clock, and when to present.
// A picture is presented when the ScreenTracker sees it change, at most once an
// emulated display frame; a change seen in a frame already presented shows at the next
// one. Between presents the host sleeps until NextWake, which counts the cursor and
// blink flips, so a program waiting for a key costs next to nothing.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "screen_tracker.h"
#include "vga.h"

class FramePacer {
 public:
  FramePacer();

  // Machine time: dot-clock ticks since the pacer was made.
  uint64_t Now() const;

  enum class Step : uint8_t {
    Nothing,  // the picture is as last presented (or was presented in this frame already)
    Present,  // the emulated screen changed: render and show it, then call Presented
    Refresh,  // only the host's side needs it again (Force): show the last picture again, then Refreshed
  };
  // What to do at machine time `now`.
  Step Check(const VgaState& vga, uint64_t now);
  void Presented(const VgaState& vga, uint64_t now);
  void Refreshed(uint64_t now);

  // The whole picture must be shown again at the next check (a window exposed, a
  // terminal resized); whether one is asked for.
  void Force() { force_ = true; }
  bool Forced() const { return force_; }
  // What was presented is no longer known (a lost render device, a terminal cleared):
  // the next check presents whatever the state.
  void Forget() { tracker_.Forget(); }

  // The host's display shows the cursor and blinking by itself (a terminal): their flips
  // neither wake the host nor ask for a picture.
  void IgnoreFlips() {
    flipsShown_ = false;
    tracker_.IgnorePhases();
  }
  // Whether the video memory changed since the last present (a fade changes only the
  // palette): what the host derived from the pixels alone still holds when it did not.
  bool MemoryChanged(const VgaState& vga) const { return tracker_.MemoryChanged(vga); }

  // Whether the screen was looked at in the frame of `now`: hosts whose program polls
  // many times a frame look once a frame.
  bool CheckedInFrameOf(uint64_t now) const;
  // When the host must look again at the latest, with nothing else happening: a cursor
  // or blink flip, or a change waiting for the next frame.
  uint64_t NextWake(const VgaState& vga, uint64_t now) const;

  // Figures for MORVA_WINDOW_STATS and its kin.
  void KeepStatistics() { stats_ = true; }
  uint64_t presents() const { return presents_; }
  // Presents a second on average between the first and the last.
  double AverageRate() const;
  size_t PeakPerSecond() const { return peakPerSecond_; }

 private:
  std::chrono::steady_clock::time_point start_;
  ScreenTracker tracker_;
  uint64_t lastCheckedFrame_ = UINT64_MAX;
  uint64_t lastPresentFrame_ = 0;
  uint64_t presents_ = 0;
  uint64_t firstPresentAt_ = 0;
  uint64_t lastPresentAt_ = 0;
  bool pending_ = false;
  bool force_ = true;
  bool flipsShown_ = true;
  bool stats_ = false;
  std::deque<uint64_t> recent_;  // presents in the last second, for the statistics
  size_t peakPerSecond_ = 0;
};
