// The window's sound: the PC speaker played through SDL's audio. The device is opened
// when the speaker first sounds (a run without a beep never touches it) and closed
// again after a quiet while, so an idle program costs nothing. SDL's audio thread takes
// its samples from the tone generator, which the host feeds with the speaker's changes
// at their machine times; the samples trail the machine clock by a fixed lag, so that
// every change is known before its sample is made, and a host held up in a wait only
// delays what comes after. MORVA_SOUND=0 keeps it silent; no device means silence
// too, and no message.
#pragma once
#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <memory>

#include "pc_speaker.h"
#include "tone_generator.h"

class WindowAudio {
 public:
  // How far the sound trails the machine clock.
  static constexpr uint64_t kLagMicroseconds = 60'000;
  // How long the device stays open after the last sound.
  static constexpr uint64_t kQuietMicroseconds = 2'000'000;
  static constexpr int kSampleRate = 44100;

  WindowAudio();
  // The sound heard so far plays out before the device closes.
  ~WindowAudio();
  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;

  // A change of the speaker, in the order of time.
  void Hear(const SpeakerChange& change);
  // The machine clock is at `now`: keeps the sound within reach of it, and closes the
  // device after a quiet while.
  void Update(uint64_t now);
  // When Update must run again; UINT64_MAX when nothing is to be done.
  uint64_t NextWake() const;

 private:
  static void Fill(void* self, Uint8* stream, int bytes);
  bool Open(uint64_t time);
  void Close();

  bool enabled_;
  bool failed_ = false;  // no device to be had: not tried again
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<ToneGenerator> tone_;  // shared with SDL's audio thread, under its lock
  bool lastOn_ = false;                  // the last change heard, and its time
  uint64_t lastChange_ = 0;
  bool quiet_ = false;                   // nothing sounds and nothing more is to come
  uint64_t quietSince_ = 0;              // machine time the host first saw it quiet
};
