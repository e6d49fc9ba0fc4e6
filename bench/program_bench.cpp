// The whole of boardad, headless and unpaced (MORVA_FRAME_RATE=0): frames a second.
//
// The program runs in-process under the headless frontend with the script
// "wait 1000 / key Esc": at frame rate 0 the headless clock follows real time, so the
// advertisement animates for about a second of real time and then ends as after a key.
// boardad checks the keyboard exactly once a frame while the 256-colour mode is on; a
// thin wrapper around the frontend counts those checks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

class FrameCountingHost : public Host {
 public:
  explicit FrameCountingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
  uint64_t Now() override { return inner_->Now(); }
  void WaitUntil(uint64_t ticks) override { inner_->WaitUntil(ticks); }
  void ServiceInput() override {
    if (Vga.mode == VideoMode::Graphics320x200) {
      if (frames == 0) firstFrame = Clock::now();
      lastFrame = Clock::now();
      ++frames;
    }
    inner_->ServiceInput();
  }
  void WaitForInput() override { inner_->WaitForInput(); }
  void FreeRun() override { inner_->FreeRun(); }
  void Bell() override { inner_->Bell(); }
  void AtExit(int status) override { inner_->AtExit(status); }

  long frames = 0;
  Clock::time_point firstFrame, lastFrame;

 private:
  std::unique_ptr<Host> inner_;
};

std::string WriteScript() {
  std::string path = "/tmp/morva_bench_boardad_" + std::to_string(getpid()) + ".script";
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  std::fputs("wait 1000\nkey Esc\n", f);
  std::fclose(f);
  return path;
}

void BoardAdUnpaced(benchmark::State& state, RotozoomPath path) {
  state.SetLabel(std::string("background: ") + RotozoomPathName(path));
  std::string script = WriteScript();
  std::string error;
  long frames = 0;
  double animatedSeconds = 0;
  for (auto _ : state) {
    std::unique_ptr<Host> headless = CreateHeadlessHost(script.c_str(), &error);
    if (!headless) {
      state.SkipWithError(error.c_str());
      break;
    }
    FrameCountingHost host(std::move(headless));
    Host* previous = ActiveHost;
    ActiveHost = &host;
    ResetMachine();
    MachineSetFrameRate(0);
    ResetBoardAd();
    UseRotozoomPath(path);
    Clock::time_point start = Clock::now();
    try {
      BoardAdMain();
    } catch (const ProgramExit&) {
    }
    Clock::time_point end = Clock::now();
    ActiveHost = previous;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    frames += host.frames;
    // The frames between the first key check and the last; start-up and the closing fade
    // are outside it.
    animatedSeconds += std::chrono::duration<double>(host.lastFrame - host.firstFrame).count();
  }
  std::remove(script.c_str());
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  if (animatedSeconds > 0) state.counters["fps"] = static_cast<double>(frames - state.iterations()) / animatedSeconds;
  ResetBoardAd();
  ResetBenchMachine();
}

}  // namespace

void RegisterProgramBenchmarks() {
  // With DrawRotozoom as it is, and with the plain loop: what the background's speed-up
  // gives the whole program.
  benchmark::RegisterBenchmark("program/boardad_headless_unpaced", BoardAdUnpaced, BestRotozoomPath())
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("program/boardad_headless_unpaced_plain_background", BoardAdUnpaced,
                               RotozoomPath::Portable)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
}
