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

constexpr uint64_t kLag = timing::TicksFromMicroseconds(WindowAudio::kLagMicroseconds);

}  // namespace

WindowAudio::WindowAudio() {
  const char* sound = std::getenv("MORVA_SOUND");
  enabled_ = !(sound && std::strcmp(sound, "0") == 0);
}

WindowAudio::~WindowAudio() {
  if (!device_) return;
  // The machine has waited out every beep it heard: their ends are still to be played.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    SDL_LockAudioDevice(device_);
    bool busy = tone_->Busy();
    SDL_UnlockAudioDevice(device_);
    if (!busy || std::chrono::steady_clock::now() > giveUp) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Close();
}

void WindowAudio::Fill(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<WindowAudio*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  size_t count = static_cast<size_t>(bytes) / sizeof(int16_t);
  size_t made = audio->tone_->Render(UINT64_MAX, samples, count);
  std::memset(samples + made, 0, (count - made) * sizeof(int16_t));
}

bool WindowAudio::Open(uint64_t time) {
  // The first sample stands a lag before the first sound: the audio thread asks for
  // samples as soon as the device runs.
  tone_ = std::make_unique<ToneGenerator>(kSampleRate, time > kLag ? time - kLag : 0);
  Quietly([&] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 10 ms a buffer: short enough to keep the lag small, and a whole number of
    // milliseconds, which SDL's disk driver needs to write at the pace of real time.
    want.samples = static_cast<uint16_t>(kSampleRate / 100);
    want.callback = Fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  });
  if (!device_) {
    tone_.reset();
    failed_ = true;
    return false;
  }
  quiet_ = false;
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
  SDL_LockAudioDevice(device_);
  tone_->Hear(change);
  SDL_UnlockAudioDevice(device_);
  lastOn_ = change.on;
  lastChange_ = change.time;
  quiet_ = false;
}

void WindowAudio::Update(uint64_t now) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  // A device that plays slower than the machine clock runs (or was held up, or took
  // long to open) falls further and further behind: it catches up to the lag in the
  // silence between sounds.
  if (now > 2 * kLag && tone_->Position() < now - 2 * kLag) tone_->SkipSilenceTo(now - kLag);
  bool busy = tone_->Busy();
  SDL_UnlockAudioDevice(device_);
  if (busy) return;
  if (!quiet_) {
    quiet_ = true;
    quietSince_ = now;
  } else if (now >= quietSince_ + timing::TicksFromMicroseconds(kQuietMicroseconds)) {
    Close();
  }
}

uint64_t WindowAudio::NextWake() const {
  // The audio thread needs nothing from the host; only the close after the quiet while
  // does, counted from when the last sound's end has been played.
  if (!device_ || lastOn_) return UINT64_MAX;
  if (!quiet_) return lastChange_ + 2 * kLag;
  return quietSince_ + timing::TicksFromMicroseconds(kQuietMicroseconds);
}
