#include "screen_recorder.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "capture_timing.h"
#include "display_timing.h"
#include "host_message.h"

using capture::HundredthsFromTicks;
using capture::kMinGifDelay;

bool ScreenRecorder::Start(const std::string& path, int scale, NextPath nextPath, const VgaState& vga,
                           uint64_t now) {
  if (Recording()) Stop(now);
  scale_ = scale;
  nextPath_ = std::move(nextPath);
  tracker_.Remember(vga, now);
  TakeCaptureFrame(vga, now, scale_, &open_);
  return OpenFile(path, now);
}

bool ScreenRecorder::OpenFile(const std::string& path, uint64_t now) {
  fileStart_ = now;
  openStart_ = 0;
  haveReady_ = false;
  frames_ = 0;
  hundredths_ = 0;
  return file_.Open(path, open_);
}

bool ScreenRecorder::Write(const CaptureFrame& frame, uint64_t delay) {
  if (!file_.Add(frame, delay)) return false;
  ++frames_;
  hundredths_ += delay;
  return true;
}

void ScreenRecorder::Sample(const VgaState& vga, uint64_t now) {
  if (!Recording() || !tracker_.Changed(vga, now)) return;
  tracker_.Remember(vga, now);
  TakeCaptureFrame(vga, now, scale_, &taken_);
  if (taken_ == open_) return;  // nothing that shows has changed
  if (taken_.width != open_.width || taken_.height != open_.height) {
    // The other video mode: this file ends, the next begins with this picture.
    std::string done = file_.path();
    FinishFile(now);
    std::string next = nextPath_ ? nextPath_() : std::string();
    if (next.empty()) {
      HostMessage("%s: the video mode changed, and there is no file to go on recording in", EscapedText(done).c_str());
      return;
    }
    HostMessage("%s: the video mode changed; the recording goes on in %s", EscapedText(done).c_str(),
                EscapedText(next).c_str());
    std::swap(open_, taken_);
    OpenFile(next, now);
    return;
  }
  uint64_t at = std::max(HundredthsFromTicks(now - fileStart_), openStart_);
  if (at - openStart_ < kMinGifDelay && frames_ == 0 && !haveReady_) {
    // The first frame is the picture the recording began on, as a screenshot then
    // shows it: it keeps the shortest delay, and the next frame begins after it.
    at = openStart_ + kMinGifDelay;
  } else if (at - openStart_ < kMinGifDelay) {
    std::swap(open_, taken_);
    // Back to the picture before the short one: that one simply goes on.
    if (haveReady_ && open_ == ready_) {
      haveReady_ = false;
      openStart_ = readyStart_;
    }
    return;
  }
  if (haveReady_ && !Write(ready_, openStart_ - readyStart_)) return;
  std::swap(ready_, open_);
  readyStart_ = openStart_;
  haveReady_ = true;
  std::swap(open_, taken_);
  openStart_ = at;
}

void ScreenRecorder::PassTime(const VgaState& vga, uint64_t from, uint64_t to) {
  if (!Recording()) return;
  uint64_t frameStart = (timing::FrameNumber(from) + 1) * timing::kTicksPerFrame;
  while (frameStart <= to) {
    Sample(vga, frameStart);
    // With the VGA left alone, only the cursor or blinking can change the picture.
    frameStart = ScreenTracker::NextFlip(vga, frameStart);
  }
}

bool ScreenRecorder::FinishFile(uint64_t now) {
  uint64_t end = std::max(HundredthsFromTicks(now - fileStart_), openStart_);
  bool ok = true;
  if (end - openStart_ < kMinGifDelay && haveReady_) {
    // The last picture was up too briefly to be a frame of its own: the one before
    // it lasts to the end.
    ok = Write(ready_, end - readyStart_);
  } else {
    if (haveReady_) ok = Write(ready_, openStart_ - readyStart_);
    // A recording shorter than the shortest delay has one frame of that delay.
    ok = ok && Write(open_, std::max(end - openStart_, kMinGifDelay));
  }
  haveReady_ = false;
  return file_.Close() && ok;
}

bool ScreenRecorder::Stop(uint64_t now) {
  if (!Recording()) return false;
  return FinishFile(now);
}
