// The whole of boardad, headless and unpaced (MORVA_FRAME_RATE=0): the time of a fixed
// number of frames, and frames a second.
//
// The program runs in-process under the headless frontend. boardad checks the keyboard
// exactly once a frame while the 256-colour mode is on; a thin wrapper around the
// frontend counts those checks, and at the one that ends the last frame puts Esc into the
// keyboard buffer, so the advertisement ends there as after a key. The time is that of
// the frames alone, from the key check that ends the first frame to the one that ends
// the last: start-up and the closing fade are left out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench_common.h"
#include "bios_keyboard.h"
#include "board_ad.h"
#include "dos_runtime.h"
#include "headless_host.h"
#include "host.h"
#include "machine.h"
#include "machine_speed.h"
#include "rotozoom_paths.h"
#include "vga.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kTimedFrames = 5000;

class FrameCountingHost : public Host {
 public:
  explicit FrameCountingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
  uint64_t Now() override { return inner_->Now(); }
  void WaitUntil(uint64_t ticks) override { inner_->WaitUntil(ticks); }
  void ServiceInput() override {
    if (Vga.mode == VideoMode::Graphics320x200) {
      ++frames;
      if (frames == 1) firstFrameEnd = Clock::now();
      if (frames == 1 + kTimedFrames) {
        lastFrameEnd = Clock::now();
        KeyboardPut(MakeKey(0x01, 27));  // Esc
      }
    }
    inner_->ServiceInput();
  }
  void WaitForInput() override { inner_->WaitForInput(); }
  void FreeRun() override { inner_->FreeRun(); }
  void AtExit(int status) override { inner_->AtExit(status); }

  long frames = 0;
  Clock::time_point firstFrameEnd, lastFrameEnd;

 private:
  std::unique_ptr<Host> inner_;
};

void BoardAdUnpaced(benchmark::State& state, RotozoomPath path) {
  state.SetLabel(std::string("background: ") + RotozoomPathName(path));
  std::string error;
  double seconds = 0;
  for (auto _ : state) {
    std::unique_ptr<Host> headless = CreateHeadlessHost(nullptr, &error);  // no script: never fails
    FrameCountingHost host(std::move(headless));
    Host* previous = ActiveHost;
    ActiveHost = &host;
    ResetMachine();
    MachineSetFrameRate(0);
    ResetBoardAd();
    UseRotozoomPath(path);
    try {
      BoardAdMain();
    } catch (const ProgramExit&) {
    }
    ActiveHost = previous;
    if (host.frames != 1 + kTimedFrames) {
      state.SkipWithError(("the advertisement ended after " + std::to_string(host.frames) + " frames").c_str());
      break;
    }
    double timed = std::chrono::duration<double>(host.lastFrameEnd - host.firstFrameEnd).count();
    state.SetIterationTime(timed);
    seconds += timed;
  }
  if (seconds > 0)
    state.counters["fps"] = static_cast<double>(kTimedFrames) * static_cast<double>(state.iterations()) / seconds;
  ResetBoardAd();
  ResetBenchMachine();
}

}  // namespace

void RegisterProgramBenchmarks() {
  // With DrawRotozoom as it is, and with the plain loop: what the background's speed-up
  // gives the whole program.
  benchmark::RegisterBenchmark(kProgramCase, BoardAdUnpaced, BestRotozoomPath())
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kProgramPlainCase, BoardAdUnpaced, RotozoomPath::Portable)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
}
