// Turning the emulated screen into host pixels, as every presented frame does: the
// renderer (mode 13h through the DAC, or the text page with 9-dot cells) and the
// window's scaler to the 4:3 picture of the default 960x720 window. Each "present" case
// times both, each "part" case the renderer alone.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_common.h"
#include "bios_video.h"
#include "crunched_screen.h"
#include "rotozoom.h"
#include "screen_render.h"
#include "screens.h"
#include "scaler.h"
#include "vga.h"

namespace {

constexpr int kScaledWidth = 960;
constexpr int kScaledHeight = 720;

ScreenImage image;
uint32_t scaled[kScaledWidth * kScaledHeight];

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

// Presents a frame every iteration, the screen memory at `screen` (`size` bytes) taking
// turns between `a` and `b`, copied in untimed: both differ in every row, so the whole
// picture is rendered and scaled again each time.
void PresentInTurns(benchmark::State& state, uint8_t* screen, const uint8_t* a, const uint8_t* b, size_t size,
                    PictureScaler* scaler) {
  int first = 0, end = 0;
  bool second = false;
  for (auto _ : state) {
    state.PauseTiming();
    second = !second;
    std::memcpy(screen, second ? b : a, size);
    state.ResumeTiming();
    RenderScreen(Vga, 0, &image);
    scaler->Update(image, kScaledWidth, kScaledHeight, &first, &end);
    benchmark::DoNotOptimize(scaler->pixels());
    benchmark::ClobberMemory();
  }
  if (first != 0 || end != kScaledHeight) state.SkipWithError("not every row was scaled");
}

// boardad's frames: every pixel of the second changed.
void Present13(benchmark::State& state) {
  GraphicsScreen();
  static uint8_t frames[2][kGraphicsVisibleSize];
  std::memcpy(frames[0], GraphicsWindow(), kGraphicsVisibleSize);
  for (uint32_t i = 0; i < kGraphicsVisibleSize; ++i) frames[1][i] = static_cast<uint8_t>(frames[0][i] ^ 0x55);
  static PictureScaler scaler;
  PresentInTurns(state, GraphicsWindow(), frames[0], frames[1], kGraphicsVisibleSize, &scaler);
}

// The text screen: every cell's colours changed in the second.
void PresentText(benchmark::State& state) {
  TextScreen();
  static uint8_t pages[2][kTextPageSize];
  std::memcpy(pages[0], Vga.text, kTextPageSize);
  std::memcpy(pages[1], Vga.text, kTextPageSize);
  for (uint32_t i = 1; i < kTextPageSize; i += 2) pages[1][i] = static_cast<uint8_t>(pages[1][i] ^ 0x11);
  static PictureScaler scaler;
  PresentInTurns(state, Vga.text, pages[0], pages[1], kTextPageSize, &scaler);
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
  benchmark::RegisterBenchmark(kPresent13Case, Present13)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("present13/part_RenderScreen_320x200", Render13)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kPresentTextCase, PresentText)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("presenttext/part_RenderScreen_720x400", RenderText)->Unit(benchmark::kMicrosecond);
}
