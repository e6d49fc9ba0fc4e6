// The background: the load floor, the plain loop anyone would write, and DrawRotozoom
// with each of its versions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "bench_common.h"
#include "pictures.h"
#include "rotozoom.h"
#include "rotozoom_paths.h"
#include "vga.h"

namespace {

// A frame of the advertisement's kind of motion: turning, zooming in and out, drifting.
struct Frame {
  uint16_t centreU, centreV;
  uint8_t angle, zoom;
};
Frame NthFrame(uint32_t n) {
  uint32_t z = n % 494;  // zoom runs 3 to 249 and back
  return {32768, static_cast<uint16_t>(1024 - 58 * n), static_cast<uint8_t>(n * 3),
          static_cast<uint8_t>(z < 247 ? 3 + z : 249 - (z - 247))};
}

// The straightforward loop of the algorithm, as anyone would first write it: the baseline.
void ReferenceRotozoom(const uint8_t* texture, uint16_t centreU, uint16_t centreV, uint8_t angle, uint8_t zoom) {
  auto step = [zoom](int32_t table, int32_t divisor) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(zoom) * table / divisor));
  };
  uint8_t a2 = static_cast<uint8_t>(angle + 64);
  int16_t du = step(CosTable[angle], 128), dv = step(SinTable[angle], 256);
  int16_t duRow = step(CosTable[a2], 128), dvRow = step(SinTable[a2], 256);
  uint16_t uRow = static_cast<uint16_t>(centreU - 160 * du - 100 * duRow);
  uint16_t vRow = static_cast<uint16_t>(centreV - 160 * dv - 100 * dvRow);
  uint8_t* out = GraphicsWindow();
  for (int y = 0; y < kRotoRows; ++y) {
    uint16_t u = uRow, v = vRow;
    for (int x = 0; x < 320; ++x) {
      u = static_cast<uint16_t>(u + du);
      v = static_cast<uint16_t>(v + dv);
      *out++ = texture[((v >> 8) & 127) << 7 | u >> 9];
    }
    uRow = static_cast<uint16_t>(uRow + duRow);
    vRow = static_cast<uint16_t>(vRow + dvRow);
  }
}

// The floor: 58,560 byte loads from the 16 KiB texture and nothing else, which is what
// the load ports allow a frame at best. Blocks of 64 loads at fixed scattered offsets
// (constants, so no address arithmetic), from a base that moves a little every block;
// each byte is forced into a register and then dropped.
constexpr uint16_t ScatteredOffset(uint32_t k) {
  return static_cast<uint16_t>(((k + 1) * 2654435761u >> 13) % (16384 - 256));
}
template <size_t... K>
inline void LoadBlock(const uint8_t* base, std::index_sequence<K...>) {
  (
      [&] {
        uint32_t texel = base[ScatteredOffset(K)];
        asm volatile("" : : "r"(texel));
      }(),
      ...);
}
constexpr int kBlocks = kRotoBytes / 64;
static_assert(kBlocks * 64 == static_cast<int>(kRotoBytes));

void TextureLoadFloor(benchmark::State& state) {
  ResetBenchMachine();
  const uint8_t* texture = RotoTexture;
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) LoadBlock(texture + (b * 67 & 255), std::make_index_sequence<64>{});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRotoBytes);
}

void Reference(benchmark::State& state) {
  ResetBenchMachine();
  BuildTrigTables();
  uint32_t n = 0;
  for (auto _ : state) {
    Frame f = NthFrame(n++);
    ReferenceRotozoom(RotoTexture, f.centreU, f.centreV, f.angle, f.zoom);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRotoBytes);
}

void Ours(benchmark::State& state) {
  ResetBenchMachine();
  BuildTrigTables();
  state.SetLabel(RotozoomPathName(BestRotozoomPath()));
  uint32_t n = 0;
  for (auto _ : state) {
    Frame f = NthFrame(n++);
    DrawRotozoom(f.centreU, f.centreV, f.angle, f.zoom);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRotoBytes);
}

void OnePath(benchmark::State& state, RotozoomPath path) {
  if (!RotozoomPathAvailable(path)) {
    state.SkipWithError("not on this CPU");
    return;
  }
  ResetBenchMachine();
  BuildTrigTables();
  uint32_t n = 0;
  for (auto _ : state) {
    Frame f = NthFrame(n++);
    DrawRotozoomRows(path, RotoTexture, SetUpRotozoom(f.centreU, f.centreV, f.angle, f.zoom), 0, kRotoRows,
                     GraphicsWindow());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRotoBytes);
}

}  // namespace

void RegisterRotozoomBenchmarks() {
  benchmark::RegisterBenchmark(kLoadFloorCase, TextureLoadFloor)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kRotozoomReferenceCase, Reference)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kRotozoomCase, Ours)->Unit(benchmark::kMicrosecond);
  for (RotozoomPath p : kRotozoomPaths)
    benchmark::RegisterBenchmark((std::string("rotozoom/path_") + RotozoomPathName(p)).c_str(), OnePath, p)
        ->Unit(benchmark::kMicrosecond);
}
