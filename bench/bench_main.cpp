// The benchmark runner: Google Benchmark's console table, then the ratios between the
// medians of this very run, one a line. The ratios use CPU time, which leaves out the
// time that other jobs on a shared machine hold the cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench_common.h"
#include "test_host.h"

namespace {

// Keeps the runs until the end and then prints one table in a fixed order of cases, with
// each case's median and coefficient of variation (the JSON file, if asked for, has every
// repetition). Repetitions are interleaved at random, which would otherwise scatter the
// cases over the table in the order they happen to finish.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      if (run.aggregate_name == "median")
        medianMicroseconds_[run.run_name.function_name] =
            run.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.aggregate_name == "median") medianCounters_[run.run_name.function_name] = run.counters;
      if (run.aggregate_name == "median" || run.aggregate_name == "cv") kept_.push_back(run);
    }
  }

  void Finalize() override {
    std::stable_sort(kept_.begin(), kept_.end(),
                     [](const Run& a, const Run& b) { return Rank(a) < Rank(b); });
    for (size_t i = 0; i < kept_.size();) {
      // A group of cases with the same counters shares a header.
      size_t j = i + 1;
      while (j < kept_.size() && SameColumns(kept_[i], kept_[j])) ++j;
      ConsoleReporter::ReportRuns(std::vector<Run>(kept_.begin() + static_cast<long>(i), kept_.begin() + static_cast<long>(j)));
      i = j;
    }
    ConsoleReporter::Finalize();
  }

  // Prints "ratio NAME: X.XX" of two counters of one case's medians; false when the case
  // did not run.
  bool PrintCounterRatio(const char* name, const char* caseName, const char* numerator, const char* denominator) const {
    auto c = medianCounters_.find(caseName);
    if (c == medianCounters_.end() || !c->second.count(numerator) || !c->second.count(denominator) ||
        c->second.at(denominator).value <= 0) {
      std::printf("ratio %s: no medians of %s in this run\n", name, caseName);
      return false;
    }
    std::printf("ratio %s: %.2f\n", name, c->second.at(numerator).value / c->second.at(denominator).value);
    return true;
  }

  // Prints "ratio NAME: X.XX"; false when a case did not run (filtered out, or no
  // repetitions, so no medians).
  bool PrintRatio(const char* name, const char* numerator, const char* denominator) const {
    auto n = medianMicroseconds_.find(numerator);
    auto d = medianMicroseconds_.find(denominator);
    if (n == medianMicroseconds_.end() || d == medianMicroseconds_.end() || d->second <= 0) {
      std::printf("ratio %s: no medians of %s and %s in this run\n", name, numerator, denominator);
      return false;
    }
    std::printf("ratio %s: %.2f\n", name, n->second / d->second);
    return true;
  }

 private:
  static int Rank(const Run& run) {
    static const char* const order[] = {
        kLoadFloorCase,
        kRotozoomReferenceCase,
        kRotozoomCase,
        "rotozoom/path_portable",
        "rotozoom/path_sse2",
        "rotozoom/path_avx2",
        "rotozoom/path_avx512",
        "display/DrawFontText_ad_line",
        "display/DrawCrunchedScreen_end_screen",
        kMemset13Case,
        kPresent13Case,
        "present13/part_RenderScreen_320x200",
        kPresentTextCase,
        "presenttext/part_RenderScreen_720x400",
        kProgramCase,
        kProgramPlainCase,
        kAdFrameCase,
        kTerminalFirstScreenCase,
        "terminal/first_text_screen_end_screen",
        "terminal/first_text_screen_artist_page2",
        "terminal/type_in_form",
        "terminal/key_answer_slow_link",
        "terminal/cpu_idle_at_form",
        "terminal/cpu_boardad_blocks",
        "terminal/cpu_boardad_blocks16",
    };
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
      if (run.run_name.function_name == order[i]) return i;
    return static_cast<int>(std::size(order));  // a case added without a place here: at the end
  }
  static bool SameColumns(const Run& a, const Run& b) {
    if (a.counters.size() != b.counters.size()) return false;
    for (auto ia = a.counters.begin(), ib = b.counters.begin(); ia != a.counters.end(); ++ia, ++ib)
      if (ia->first != ib->first) return false;
    return true;
  }

  std::map<std::string, double> medianMicroseconds_;
  std::map<std::string, benchmark::UserCounters> medianCounters_;
  std::vector<Run> kept_;
};

}  // namespace

void ResetBenchMachine() {
  static TestHost host;
  host.Start();
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ResetBenchMachine();
  RegisterRotozoomBenchmarks();
  RegisterDisplayBenchmarks();
  RegisterPresentBenchmarks();
  RegisterProgramBenchmarks();
  RegisterWebFrameBenchmarks();
  RegisterTerminalBenchmarks();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("ratios of this run's median CPU times:\n");
  bool all = reporter.PrintRatio("rotozoom/load-floor", kRotozoomCase, kLoadFloorCase);
  all = reporter.PrintRatio("rotozoom/reference", kRotozoomCase, kRotozoomReferenceCase) && all;
  all = reporter.PrintRatio("present13/memset", kPresent13Case, kMemset13Case) && all;
  // Both present the same 960x720 picture, so both stand against the same floor.
  all = reporter.PrintRatio("presenttext/memset", kPresentTextCase, kMemset13Case) && all;
  // Bytes, not time: the terminal's first drawing of a text screen against the shortest
  // ANSI form of it.
  all = reporter.PrintCounterRatio("terminal/shortest-ansi", kTerminalFirstScreenCase, "bytes", "shortest_ansi_bytes") &&
        all;
  benchmark::Shutdown();
  return all ? 0 : 1;
}
