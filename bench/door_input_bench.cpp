// What a caller's bytes cost the door on their way in: the telnet codec, the terminal's
// reply filter and the key decoder, in reads of 1024 bytes as the host makes them. Each
// case is a flood a hostile caller sends, at lengths from 1 KiB to 1 MiB: the bytes per
// second of CPU time must stay flat as the length grows (a sequence rescanned whole for
// each new byte grew with it: 0.37, 1.48, 5.95 s for 50k, 100k, 200k digits).
//
// - door_input/endless_csi/N: ESC [ and N digits that never end.
// - door_input/endless_apc/N: ESC _ G and N bytes of a graphics reply that never ends.
// - door_input/do_flood/N: telnet DO requests for an unknown option, each answered.
// - door_input/typing/N: plain text, for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "telnet_codec.h"
#include "terminal_detect.h"
#include "terminal_keys.h"

namespace {

constexpr size_t kRead = 1024;

void Feed(benchmark::State& state, const std::string& start, const std::string& pattern) {
  const size_t length = static_cast<size_t>(state.range(0));
  std::string input = start;
  while (input.size() < length) input += pattern;
  input.resize(length);
  // Made once: an iteration is the next N bytes of a flood that goes on (and the key
  // decoder's start-up, a terminal description read from disk, is no cost per byte).
  TelnetCodec codec;
  ReplyFilter replies;
  TerminalKeys keys(false);
  std::vector<TerminalKey> decoded;
  size_t answered = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < input.size(); at += kRead) {
      const size_t n = std::min(kRead, input.size() - at);
      std::string data, reply, passed;
      codec.Decode(reinterpret_cast<const uint8_t*>(input.data()) + at, n, &data, &reply);
      answered += reply.size();
      replies.Feed(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &passed);
      keys.Push(reinterpret_cast<const uint8_t*>(passed.data()), passed.size());
      decoded.clear();
      keys.Decode(&decoded, false);
    }
    benchmark::DoNotOptimize(answered);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void EndlessCsi(benchmark::State& state) { Feed(state, "\x1b[", "0123456789;"); }
void EndlessApc(benchmark::State& state) { Feed(state, "\x1b_Gi=31;", "AAAAAAAA"); }
void DoFlood(benchmark::State& state) { Feed(state, "", "\xff\xfd\x63"); }
void Typing(benchmark::State& state) { Feed(state, "", "Kermit the artist "); }

}  // namespace

BENCHMARK(EndlessCsi)->Name("door_input/endless_csi")->RangeMultiplier(16)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(EndlessApc)->Name("door_input/endless_apc")->RangeMultiplier(16)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(DoFlood)->Name("door_input/do_flood")->RangeMultiplier(16)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(Typing)->Name("door_input/typing")->RangeMultiplier(16)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
