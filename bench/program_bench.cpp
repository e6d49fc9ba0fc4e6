// The whole of boardad, headless and unpaced (MORVA_FRAME_RATE=0): the time of a fixed
// number of frames, and frames a second.
//
// The program runs in-process under the tests' in-process host (emulated time, no
// screen), as boardad's own tests run it. boardad checks the keyboard exactly once a
// frame while the 256-colour mode is on; the host's per-frame hook notes the time at the
// key check that ends the first frame and at the one that ends the last, where Esc goes
// into the keyboard buffer, so the advertisement ends there as after a key. Start-up and
// the closing fade are left out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_common.h"
#include "bios_keyboard.h"
#include "board_ad.h"
#include "dos_runtime.h"
#include "machine_speed.h"
#include "rotozoom_paths.h"
#include "test_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kTimedFrames = 5000;

void BoardAdUnpaced(benchmark::State& state, RotozoomPath path) {
  state.SetLabel(std::string("background: ") + RotozoomPathName(path));
  double seconds = 0;
  for (auto _ : state) {
    AdTestHost host;
    Clock::time_point firstFrameEnd, lastFrameEnd;
    host.onFrame = [&](int frame) {
      if (frame == 1) firstFrameEnd = Clock::now();
      if (frame == 1 + kTimedFrames) lastFrameEnd = Clock::now();
    };
    host.keysAfterFrame.emplace(1 + kTimedFrames, MakeKey(0x01, 27));  // Esc
    host.Start();
    MachineSetFrameRate(0);
    ResetBoardAd();
    UseRotozoomPath(path);
    try {
      BoardAdMain();
    } catch (const ProgramExit&) {
    }
    if (host.frames != 1 + kTimedFrames) {
      state.SkipWithError(("the advertisement ended after " + std::to_string(host.frames) + " frames").c_str());
      break;
    }
    double timed = std::chrono::duration<double>(lastFrameEnd - firstFrameEnd).count();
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
