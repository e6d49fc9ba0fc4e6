// The window's sound: the machine rings the bell under the window host (SDL's
// display-less video driver), SDL's disk audio driver writes what the device played to
// a file, and the file is read once the device is closed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bios_beep.h"
#include "bios_keyboard.h"
#include "display_timing.h"
#include "dos_console.h"
#include "host.h"
#include "machine.h"
#include "pc_speaker.h"
#include "vga.h"
#include "window_audio.h"
#include "window_host.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = WindowAudio::kSampleRate;
constexpr double kSample = 1 / kRate;

double Seconds(uint64_t ticks) { return static_cast<double>(timing::MicrosecondsFromTicks(ticks)) / 1e6; }

std::vector<int16_t> ReadSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// What sounded in a recording: from the first to the last sample that is not silence.
struct Sound {
  size_t first = 0, last = 0;
  size_t sounding = 0;   // samples in between that are not silence
  int crossings = 0;     // sign changes in between
  size_t after = 0;      // silent samples after the last
  bool any = false;

  double Seconds() const { return static_cast<double>(last - first + 1) / kRate; }
  double SoundingSeconds() const { return static_cast<double>(sounding) / kRate; }
  double Hz() const { return crossings / 2.0 / SoundingSeconds(); }
};

Sound Listen(const std::vector<int16_t>& s) {
  Sound r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0) continue;
    if (!r.any) r.first = i;
    r.any = true;
    r.last = i;
  }
  if (!r.any) return r;
  for (size_t i = r.first; i <= r.last; ++i) {
    if (s[i] != 0) ++r.sounding;
    if (i > r.first && s[i] != 0 && s[i - 1] != 0 && (s[i] > 0) != (s[i - 1] > 0)) ++r.crossings;
  }
  r.after = s.size() - r.last - 1;
  return r;
}

class WindowBell : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/morvabellXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    file_ = dir_ / "speaker.raw";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    unsetenv("MORVA_SOUND");
  }
  void TearDown() override {
    End();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("AUDIODEV");
    unsetenv("MORVA_SOUND");
    fs::remove_all(dir_);
  }

  void Start() {
    std::string error;
    host_ = CreateWindowHost("window_bell_test", &error);
    ASSERT_NE(nullptr, host_) << error;
    ActiveHost = host_.get();
    ResetMachine();
    ConsoleInit();
    // Nothing on the screen changes by itself (no cursor, no blinking), so the window
    // has nothing to present while the beep sounds: only the sound is under test.
    Vga.cursorDisabled = true;
  }

  // The device closes with the host, after what it had queued has played.
  void End() {
    ActiveHost = nullptr;
    host_.reset();
  }

  // Lets machine time pass through the host until the recording has a sound and then
  // a quarter of a second of silence; the disk driver writes at the pace of real time.
  // A sound that never ends fails here.
  void RecordUntilSilenceAfterTheSound() {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      Sound sound = Listen(ReadSamples(file_));
      if (sound.any && static_cast<double>(sound.after) >= 0.25 * kRate) return;
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no sound with silence after it in 30 s";
      HostWaitUntil(HostNow() + timing::TicksFromMicroseconds(20'000));
    }
  }

  fs::path dir_, file_;
  std::unique_ptr<Host> host_;
};

// The window's machine clock is the real one: the beep lasts until the host wakes from
// its wait, a little more than its length, more on a busy machine. The sound lasts
// exactly as long as the machine's beep did, to the sample.
TEST_F(WindowBell, BellIsItsToneForItsLengthThenSilence) {
  Start();
  host_->ServiceInput();
  EXPECT_FALSE(fs::exists(file_)) << "the device was opened before anything sounded";
  const uint64_t start = HostNow();
  WriteChar(7);
  const double beep = Seconds(HostNow() - start);
  EXPECT_GE(beep, kBellMicroseconds / 1e6);
  RecordUntilSilenceAfterTheSound();
  End();

  Sound sound = Listen(ReadSamples(file_));
  ASSERT_TRUE(sound.any) << "nothing sounded";
  EXPECT_EQ(sound.last - sound.first + 1, sound.sounding) << "the tone has gaps";
  EXPECT_GE(sound.Seconds(), kBellMicroseconds / 1e6 - kSample);
  EXPECT_LE(sound.Seconds(), beep + kSample) << "the machine's beep took " << beep << " s";
  EXPECT_NEAR(SpeakerHz(kBellDivisor), sound.Hz(), SpeakerHz(kBellDivisor) * 0.02);
  std::printf("bell: %.1f ms of tone at %.1f Hz; the machine's beep took %.1f ms\n", sound.Seconds() * 1e3,
              sound.Hz(), beep * 1e3);
}

// Keys typed into a full buffer beep one after the other, each for its own length: the
// second key waits in SDL's queue while the first one's beep sounds.
TEST_F(WindowBell, KeysLostToAFullBufferBeepOneAfterTheOther) {
  Start();
  for (int i = 0; i < kKeyBufferSlots - 1; ++i) ASSERT_TRUE(KeyboardPut(MakeKey(0x1E, 'a')));
  for (int i = 0; i < 2; ++i) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    ASSERT_EQ(1, SDL_PushEvent(&e));
    e.type = SDL_KEYUP;
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }
  const uint64_t start = HostNow();
  host_->ServiceInput();
  const double beeps = Seconds(HostNow() - start);
  EXPECT_GE(beeps, 2 * kKeyLostMicroseconds / 1e6);
  EXPECT_EQ(kKeyBufferSlots - 1, KeyboardCount());
  RecordUntilSilenceAfterTheSound();
  End();

  // Two beeps, one right after the other: the sound of both, at most the time the
  // machine spent on them.
  Sound sound = Listen(ReadSamples(file_));
  ASSERT_TRUE(sound.any) << "nothing sounded";
  EXPECT_GE(sound.SoundingSeconds(), 2 * kKeyLostMicroseconds / 1e6 - 2 * kSample);
  EXPECT_LE(sound.Seconds(), beeps + kSample) << "the machine's beeps took " << beeps << " s";
  EXPECT_NEAR(SpeakerHz(kKeyLostDivisor), sound.Hz(), SpeakerHz(kKeyLostDivisor) * 0.02);
}

// Without sound the machine's time still passes; no device is opened, and a device
// that cannot be had is no error either.
TEST_F(WindowBell, SilentWithoutSoundOrDeviceAndTheTimeStillPasses) {
  struct Case {
    const char* name;
    const char* sound;
    const char* driver;
  } cases[] = {
      {"MORVA_SOUND=0", "0", "disk"},
      {"a device that is not there", nullptr, "alsa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sound) setenv("MORVA_SOUND", c.sound, 1);
    else unsetenv("MORVA_SOUND");
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("AUDIODEV", (dir_ / "no-such-device").c_str(), 1);
    Start();
    // Whatever the libraries under SDL have to say goes to this file.
    fs::path errors = dir_ / "stderr";
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    close(fd);
    const uint64_t start = HostNow();
    WriteChar(7);
    WriteChar(7);
    host_->ServiceInput();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    EXPECT_GE(HostNow() - start, 2 * timing::TicksFromMicroseconds(kBellMicroseconds));
    End();
    EXPECT_FALSE(fs::exists(file_));
    std::error_code e;
    EXPECT_EQ(0u, fs::file_size(errors, e)) << std::ifstream(errors).rdbuf();
  }
}

}  // namespace
