#include "window_audio.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "display_timing.h"

namespace {

// Runs `open` with standard error shut: without a sound card the libraries under SDL
// write their failures there, and a window without sound is no error.
template <typename F>
void Quietly(F open) {
  std::fflush(stderr);
  int saved = ::dup(2);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, 2);
  if (null >= 0) ::close(null);
  open();
  std::fflush(stderr);
  if (saved >= 0) {
    ::dup2(saved, 2);
    ::close(saved);
  }
}

}  // namespace

WindowAudio::WindowAudio() {
  const char* sound = std::getenv("MORVA_SOUND");
  enabled_ = !(sound && std::strcmp(sound, "0") == 0);
  samples_.resize(4096);
}

WindowAudio::~WindowAudio() {
  if (!device_) return;
  // What is queued is the end of a beep the machine has already waited out: it plays.
  uint32_t queued = SDL_GetQueuedAudioSize(device_);
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(500 + 1000ull * queued / (bytesPerSecond_ ? bytesPerSecond_ : 1));
  while (SDL_GetQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Close();
}

bool WindowAudio::Open(uint64_t time) {
  SDL_AudioSpec have{};
  Quietly([&] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  });
  if (!device_) {
    failed_ = true;
    return false;
  }
  bytesPerSecond_ = static_cast<uint32_t>(have.freq) * sizeof(int16_t);
  // The samples start a lag before the first sound, so the device has that much queued
  // when the sound begins.
  uint64_t lag = timing::TicksFromMicroseconds(kLagMicroseconds);
  tone_ = std::make_unique<ToneGenerator>(static_cast<uint32_t>(have.freq), time > lag ? time - lag : 0);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void WindowAudio::Close() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  tone_.reset();
}

void WindowAudio::Hear(const SpeakerChange& change) {
  if (!device_) {
    if (!change.on || !enabled_ || failed_ || !Open(change.time)) return;
  }
  tone_->Hear(change);
}

void WindowAudio::Update(uint64_t now) {
  if (!device_) return;
  lastUpdate_ = now;
  if (!tone_->Busy()) {
    if (now >= quietSince_ + timing::TicksFromMicroseconds(kQuietMicroseconds)) Close();
    return;
  }
  // The device ran dry (the host was held up longer than the lag, or the last sound
  // ended long ago): start again a lag behind, dropping what is too late to play.
  uint64_t lag = timing::TicksFromMicroseconds(kLagMicroseconds);
  if (SDL_GetQueuedAudioSize(device_) == 0 && now > lag) tone_->SkipTo(now - lag);
  while (size_t n = tone_->Render(now, samples_.data(), samples_.size()))
    SDL_QueueAudio(device_, samples_.data(), static_cast<uint32_t>(n * sizeof(int16_t)));
  if (!tone_->Busy()) quietSince_ = now;
}

uint64_t WindowAudio::NextWake() const {
  if (!device_) return UINT64_MAX;
  if (tone_->Busy()) return lastUpdate_ + timing::TicksFromMicroseconds(kFeedMicroseconds);
  return quietSince_ + timing::TicksFromMicroseconds(kQuietMicroseconds);
}
