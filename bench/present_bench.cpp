// Turning the emulated screen into host pixels, as every presented frame does.
//
// The window's presenter (mode 13h through the DAC, 4:3-scaled into 960x720) is being
// rewritten; until it lands, "present13" measures a stand-in: the renderer as it is
// (RenderScreen into 320x200 ARGB) followed by a plain nearest-neighbour scale written
// here, pixel by pixel.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_common.h"
#include "bios_video.h"
#include "crunched_screen.h"
#include "rotozoom.h"
#include "screen_render.h"
#include "screens.h"
#include "vga.h"

namespace {

constexpr int kScaledWidth = 960;
constexpr int kScaledHeight = 720;

ScreenImage image;
uint32_t scaled[kScaledWidth * kScaledHeight];

// The stand-in's scale: each target pixel looks up its source pixel.
void ScaleNearestStandIn(const ScreenImage& source, uint32_t* target) {
  for (int y = 0; y < kScaledHeight; ++y)
    for (int x = 0; x < kScaledWidth; ++x)
      target[y * kScaledWidth + x] =
          source.pixels[(y * source.height / kScaledHeight) * source.width + x * source.width / kScaledWidth];
}

// A boardad frame on the 256-colour screen, with the default palette.
void GraphicsScreen() {
  ResetBenchMachine();
  BiosSetVideoMode(0x13);
  BuildTrigTables();
  DrawRotozoom(32768, 1024, 40, 127);
}

// boardad's end screen, with the cursor on.
void TextScreen() {
  ResetBenchMachine();
  DrawCrunchedScreen(AdEndScreen.data, 160, AdEndScreen.length);
}

void MemsetScaled(benchmark::State& state) {
  for (auto _ : state) {
    std::memset(scaled, 0, sizeof scaled);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof scaled));
}

void MemsetText(benchmark::State& state) {
  constexpr size_t kBytes = 720 * 400 * sizeof(uint32_t);
  for (auto _ : state) {
    std::memset(image.pixels, 0, kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

void Present13StandIn(benchmark::State& state) {
  GraphicsScreen();
  for (auto _ : state) {
    RenderScreen(Vga, 0, &image);
    ScaleNearestStandIn(image, scaled);
    benchmark::ClobberMemory();
  }
}

void Render13(benchmark::State& state) {
  GraphicsScreen();
  for (auto _ : state) {
    RenderScreen(Vga, 0, &image);
    benchmark::ClobberMemory();
  }
}

void RenderText(benchmark::State& state) {
  TextScreen();
  for (auto _ : state) {
    RenderScreen(Vga, 0, &image);
    benchmark::ClobberMemory();
  }
}

}  // namespace

void RegisterPresentBenchmarks() {
  benchmark::RegisterBenchmark(kMemset13Case, MemsetScaled)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kMemsetTextCase, MemsetText)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kPresent13Case, Present13StandIn)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("present13/part_RenderScreen_320x200", Render13)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kPresentTextCase, RenderText)->Unit(benchmark::kMicrosecond);
}
