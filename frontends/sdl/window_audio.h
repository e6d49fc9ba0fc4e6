// The window's sound: the PC speaker played through SDL's audio. The device is opened
// when the speaker first sounds (a run without a beep never touches it) and closed
// again after a quiet while, so an idle program costs nothing. The samples are made
// from the speaker's changes at their machine times and queued a little behind the
// machine clock, so that the sound keeps the machine's time however unevenly the host
// gets to queue it. MORVA_SOUND=0 keeps it silent; no device means silence too, and
// no message.
#pragma once
#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pc_speaker.h"
#include "tone_generator.h"

class WindowAudio {
 public:
  // How far the sound trails the machine clock: the time the host may take between
  // two looks without the device running dry.
  static constexpr uint64_t kLagMicroseconds = 80'000;
  // How often the host must look while a tone sounds.
  static constexpr uint64_t kFeedMicroseconds = 20'000;
  // How long the device stays open after the last sound.
  static constexpr uint64_t kQuietMicroseconds = 2'000'000;
  static constexpr int kSampleRate = 44100;

  WindowAudio();
  // What is queued plays out before the device closes.
  ~WindowAudio();
  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;

  // A change of the speaker, in the order of time.
  void Hear(const SpeakerChange& change);
  // Queues the sound up to machine time `now`, and closes the device after a quiet while.
  void Update(uint64_t now);
  // When Update must run again; UINT64_MAX when nothing is to be done.
  uint64_t NextWake() const;

 private:
  bool Open(uint64_t time);
  void Close();

  bool enabled_;
  bool failed_ = false;  // no device to be had: not tried again
  SDL_AudioDeviceID device_ = 0;
  uint32_t bytesPerSecond_ = 0;
  std::unique_ptr<ToneGenerator> tone_;
  std::vector<int16_t> samples_;
  uint64_t lastUpdate_ = 0;
  uint64_t quietSince_ = 0;  // machine time from which nothing more sounds
};
