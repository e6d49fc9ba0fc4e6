// The board advertisement's frame as the browser draws it (ad_frame.h), natively: the
// denominator of scripts/bench's "ratio wasm/native".
#include <benchmark/benchmark.h>

#include <vector>

#include "ad_frame.h"
#include "bench_common.h"

namespace {

void AdFrame(benchmark::State& state) {
  ResetBenchMachine();
  SetUpAdFrames();
  static ScreenImage image;
  std::vector<uint8_t> rgba(static_cast<size_t>(kMaxScreenWidth) * kMaxScreenHeight * 4);
  uint32_t n = 0;
  for (auto _ : state) {
    DrawAdFrame(n++, &image, rgba.data());
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

void RegisterWebFrameBenchmarks() {
  benchmark::RegisterBenchmark(kAdFrameCase, AdFrame)->Unit(benchmark::kMicrosecond);
}
