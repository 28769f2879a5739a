// The engine alone: no file is read or written.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine_work.h"
#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/engine/rewrite.h"

namespace textswap {
namespace {

using engine_work::MakeTable;

// The case map is built before the loop, so only the rewrite and the making and freeing of its
// output string are timed.
void Run(benchmark::State& bench, const std::string& content,
         const ReplaceTable& table) {
  const CaseMap case_map(platform::UpperCaseInPlace, {});
  std::int64_t changes = 0;
  for (auto _ : bench) {
    std::string out = RewriteText(content, table, case_map, changes);
    // Nothing else reads the output, so this keeps the compiler from dropping the rewrite as dead
    // work.
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts input bytes, whatever the length of the output.
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(content.size()));
}

void LongLine(benchmark::State& bench) {
  // The last two arguments arrive as 0 or 1 and become ignore_case and words_only: 20/1/0 is 20 MB
  // with case ignored and no whole-word rule.
  Run(bench, engine_work::LongLine(static_cast<size_t>(bench.range(0))),
      MakeTable(bench.range(1), bench.range(2), 1));
}
BENCHMARK(LongLine)
    ->ArgsProduct({{20, 40}, {0, 1}, {0, 1}})
    ->ArgNames({"MB", "icase", "words"})
    ->Unit(benchmark::kMillisecond);

void ManyCandidates(benchmark::State& bench) {
  // MakeTable holds ten search words, so with icase 0 a pair count above 10 would read past them.
  // With icase 1 every pair searches for NEEDLE.
  Run(bench, engine_work::ManyCandidates(),
      MakeTable(bench.range(0), false, bench.range(1)));
}
BENCHMARK(ManyCandidates)
    ->ArgsProduct({{0, 1}, {1, 10}})
    ->ArgNames({"icase", "pairs"})
    ->Unit(benchmark::kMillisecond);

void NoOccurrence(benchmark::State& bench) {
  Run(bench, engine_work::NoOccurrence(),
      MakeTable(false, false, bench.range(0)));
}
BENCHMARK(NoOccurrence)
    ->Arg(1)
    ->Arg(10)
    ->ArgName("pairs")
    ->Unit(benchmark::kMillisecond);

// The same French and German text as Latin-1 (ANSI) and as UTF-8.
void Accented(benchmark::State& bench) {
  // Static because the library calls this function again for each argument set; the texts are
  // built once and shared.
  static const std::string utf8 = engine_work::AccentedText();
  static const std::string ansi = engine_work::Latin1(utf8);
  const bool ignore_case = bench.range(1);
  const int pairs = static_cast<int>(bench.range(2));
  if (bench.range(0)) {
    Run(bench, utf8, engine_work::MakeUtf8Table(ignore_case, false, pairs));
  } else {
    Run(bench, ansi, MakeTable(ignore_case, false, pairs));
  }
}
BENCHMARK(Accented)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 10}})
    ->ArgNames({"utf8", "icase", "pairs"})
    ->Unit(benchmark::kMillisecond);

// Russian text in code page 1251 (ANSI) and in UTF-8, a Cyrillic needle:
// no letter of it is matched by its own bytes alone.
void Cyrillic(benchmark::State& bench) {
  static const std::string utf8 = engine_work::CyrillicText();
  static const std::string ansi = engine_work::Cp1251(utf8);
  const bool ignore_case = bench.range(1);
  const bool as_utf8 = bench.range(0);
  // With zero pairs MakeTable sets only the rules; the single pair is added below.
  ReplaceTable table = as_utf8
                           ? engine_work::MakeUtf8Table(ignore_case, false, 0)
                           : MakeTable(ignore_case, false, 0);
  // The needle must be in the content's encoding to be found: и (U+0438) is two bytes in UTF-8,
  // but 0x438 - 0x410 + 0xC0 = 0xE8 in code page 1251.
  const std::string needle = as_utf8 ? "иголка" : engine_work::Cp1251("иголка");
  table.SearchList.push_back(needle);
  table.ReplaceList.push_back("pin");
  Run(bench, as_utf8 ? utf8 : ansi, table);
}
BENCHMARK(Cyrillic)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"utf8", "icase"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace textswap

BENCHMARK_MAIN();
