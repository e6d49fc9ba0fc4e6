// The browser's side of "ratio wasm/native": the board advertisement's frame
// (ad_frame.h) built with emscripten as the site is, run by Node. Prints each
// repetition's microseconds of CPU time a frame and their median; scripts/bench sets it
// against the native case's median CPU time. CPU time, as the native ratios take, leaves
// out the time that other jobs on a shared machine hold the cores.
//
//   node ad_frame_bench.js [REPETITIONS] [MIN_SECONDS]
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ad_frame.h"
#include "host.h"
#include "machine.h"

// The process's CPU time so far (Node's clock of it), in microseconds.
EM_JS(double, ProcessCpuMicroseconds, (), {
  const used = process.cpuUsage();
  return used.user + used.system;
});

namespace {

// The frames need no clock and no keys.
class StillHost final : public Host {
 public:
  uint64_t Now() override { return 0; }
  void WaitUntil(uint64_t) override {}
  void ServiceInput() override {}
  void WaitForInput() override {}
  void AtExit(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 15;
  double minSeconds = argc > 2 ? std::atof(argv[2]) : 0.05;
  StillHost host;
  ActiveHost = &host;
  ResetMachine();
  SetUpAdFrames();
  static ScreenImage image;
  std::vector<uint8_t> rgba(static_cast<size_t>(kMaxScreenWidth) * kMaxScreenHeight * 4);
  uint32_t n = 0;
  // Warm up: the engine compiles the hot code in tiers.
  for (double start = emscripten_get_now(); emscripten_get_now() - start < 500;) DrawAdFrame(n++, &image, rgba.data());

  std::vector<double> perFrame;
  for (int r = 0; r < repetitions; ++r) {
    long frames = 0;
    double start = emscripten_get_now(), cpuStart = ProcessCpuMicroseconds();
    do {
      DrawAdFrame(n++, &image, rgba.data());
      ++frames;
    } while (emscripten_get_now() - start < minSeconds * 1000);
    perFrame.push_back((ProcessCpuMicroseconds() - cpuStart) / static_cast<double>(frames));
    std::printf("repetition %d: %.2f us a frame\n", r + 1, perFrame.back());
  }
  std::sort(perFrame.begin(), perFrame.end());
  std::printf("median: %.3f us a frame (%d repetitions, checksum %u)\n", perFrame[perFrame.size() / 2], repetitions,
              static_cast<unsigned>(rgba[4 * 321] + rgba[4 * 64000 - 1]));
  return 0;
}
