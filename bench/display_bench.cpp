// The display toolkit's work in a frame of boardad and a screen of text.
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "bios_video.h"
#include "board_ad.h"
#include "crunched_screen.h"
#include "font_text.h"
#include "screens.h"
#include "vga.h"

namespace {

void AdLineText(benchmark::State& state) {
  // Each case starts from a reset machine, so the mode and font left by earlier cases do not carry
  // over.
  ResetBenchMachine();
  // Same setup order as SetUpAdFrames, without the trig tables and DAC entry, since only text is
  // drawn here.
  SelectFontVariant(kAdvertFont);
  BiosSetVideoMode(0x13);
  FetchFontPointer();
  const AdLine& line = AdLines[3];  // the longest line
  for (auto _ : state) {
    DrawFontText(line.x, kAdLineY, line.text, 1);
    // Keeps the writes to screen memory from being dropped as unused.
    benchmark::ClobberMemory();
  }
  // Items are characters, so the rate reads as characters drawn per second.
  state.SetItemsProcessed(state.iterations() * line.text.length);
}

void FullTextScreen(benchmark::State& state) {
  ResetBenchMachine();
  for (auto _ : state) {
    DrawCrunchedScreen(AdEndScreen.data, 160, AdEndScreen.length);
    benchmark::ClobberMemory();
  }
  // Throughput counts the crunched input bytes, not the bytes written to the screen.
  state.SetBytesProcessed(state.iterations() * AdEndScreen.length);
}

}  // namespace

void RegisterDisplayBenchmarks() {
  benchmark::RegisterBenchmark("display/DrawFontText_ad_line", AdLineText)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("display/DrawCrunchedScreen_end_screen", FullTextScreen)->Unit(benchmark::kMicrosecond);
}
