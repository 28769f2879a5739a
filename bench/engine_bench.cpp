// The engine alone: no file is read or written.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/platform.h"
#include "replace/case_map.h"
#include "replace/options.h"
#include "replace/rewrite.h"

namespace textswap {
namespace {

RunState MakeState(bool ignore_case, bool words_only, int pairs) {
  RunState state;
  state.Rules.ignore_case = ignore_case;
  state.Rules.words_only = words_only;
  state.Rules.divider =
      MakeDividerSet(std::string(kBuiltInDividers) + " \n\r", {});
  static const char* const kWords[] = {"needle", "ipsum",  "dolor", "amet",
                                       "elit",   "tempor", "magna", "aliqua",
                                       "veniam", "nostrud"};
  for (int i = 0; i < pairs; ++i) {
    state.SearchList.push_back(ignore_case ? "NEEDLE" : kWords[i]);
    state.ReplaceList.push_back("pin");
  }
  return state;
}

void Run(benchmark::State& bench, const std::string& content,
         const RunState& state) {
  const CaseMap case_map(platform::UpperCaseInPlace, {});
  std::int64_t changes = 0;
  for (auto _ : bench) {
    std::string out = RewriteText(content, state, case_map, changes);
    benchmark::DoNotOptimize(out.data());
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(content.size()));
}

// One line of `megabytes` MB with an occurrence every 10 bytes.
void LongLine(benchmark::State& bench) {
  std::string line;
  const size_t size = static_cast<size_t>(bench.range(0)) << 20;
  while (line.size() < size) line += "a needle, ";
  Run(bench, line + "\r\n", MakeState(bench.range(1), bench.range(2), 1));
}
BENCHMARK(LongLine)
    ->ArgsProduct({{20, 40}, {0, 1}, {0, 1}})
    ->ArgNames({"MB", "icase", "words"})
    ->Unit(benchmark::kMillisecond);

// Short CR LF lines where every byte pair is a near miss: many candidates,
// few occurrences.
void ManyCandidates(benchmark::State& bench) {
  std::string text;
  while (text.size() < (size_t{8} << 20))
    text += "nee need needl eedle needlx needle, ne n\r\n";
  Run(bench, text, MakeState(bench.range(0), false, bench.range(1)));
}
BENCHMARK(ManyCandidates)
    ->ArgsProduct({{0, 1}, {1, 10}})
    ->ArgNames({"icase", "pairs"})
    ->Unit(benchmark::kMillisecond);

// Text without a single candidate: the cost of the pass itself.
void NoOccurrence(benchmark::State& bench) {
  std::string text;
  while (text.size() < (size_t{8} << 20))
    text += "the quick brown fox jumps over the lazy dog again and again\r\n";
  Run(bench, text, MakeState(false, false, bench.range(0)));
}
BENCHMARK(NoOccurrence)->Arg(1)->Arg(10)->ArgName("pairs")->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace textswap

BENCHMARK_MAIN();
