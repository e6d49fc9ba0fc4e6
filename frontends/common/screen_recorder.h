// An animated capture of the screen into GIF files: the pictures the monitor showed,
// each for the machine time it was up. The host says when time passes (PassTime, for
// an emulated clock: the picture is looked at as each display frame begins) or when it
// showed a new picture (Sample, for a window); the recorder keeps a frame only when the
// picture changed, and gives each its delay when the next one begins.
//
// A picture up for less than the shortest delay GIFs play (two hundredths) gives way
// to the one after it, except the first, which keeps that delay. A video mode change that changes the picture's size ends the
// file and goes on in a new one, named by the host.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "capture_frame.h"
#include "gif_file.h"
#include "screen_tracker.h"
#include "vga.h"

class ScreenRecorder {
 public:
  using NextPath = std::function<std::string()>;

  // Starts a recording into `path` whose first frame is the picture at `now` (the same
  // as a screenshot then), each pixel `scale` x `scale`. A recording already running
  // is finished first. False, with a message, when the file cannot be made.
  bool Start(const std::string& path, int scale, NextPath nextPath, const VgaState& vga, uint64_t now);
  // The monitor shows the picture of `vga` from `now` on (later than any time before).
  void Sample(const VgaState& vga, uint64_t now);
  // Machine time passes from `from` to `to` with the VGA as it is: the picture is taken
  // at the display frames that begin in (from, to] where it can have changed.
  void PassTime(const VgaState& vga, uint64_t from, uint64_t to);
  // Ends the recording at `now`; false when the file could not be written whole.
  bool Stop(uint64_t now);

  bool Recording() const { return file_.IsOpen(); }
  // The file being written, or the last one.
  const std::string& path() const { return file_.path(); }
  // Frames written into the current (or last) file, and its length in hundredths.
  uint64_t frames() const { return frames_; }
  uint64_t hundredths() const { return hundredths_; }

 private:
  bool OpenFile(const std::string& path, uint64_t now);
  bool FinishFile(uint64_t now);
  bool Write(const CaptureFrame& frame, uint64_t delay);

  GifFile file_;
  int scale_ = 1;
  NextPath nextPath_;
  uint64_t fileStart_ = 0;  // machine time of the file's first frame
  CaptureFrame open_;       // the picture up now; its delay is not known yet
  uint64_t openStart_ = 0;  // its start, hundredths into the file
  CaptureFrame ready_;      // the one before it, held back until the open one has lasted
  uint64_t readyStart_ = 0;
  bool haveReady_ = false;
  CaptureFrame taken_;
  ScreenTracker tracker_;
  uint64_t frames_ = 0;
  uint64_t hundredths_ = 0;
};
