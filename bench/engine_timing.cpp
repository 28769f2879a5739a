// The engine alone, timed with a plain clock, so that the same work runs
// in the native build and in the Windows build under Wine (where Google
// Benchmark is not built). Prints one line per item: its name and the
// median of several runs in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/engine_work.h"
#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/engine/rewrite.h"

namespace {

using textswap::ReplaceTable;
namespace work = textswap::engine_work;

template <typename Work>
double MedianMilliseconds(Work work) {
  std::vector<double> times;
  std::size_t sink = 0;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    sink += work();
    const auto stop = std::chrono::steady_clock::now();
    times.push_back(
        std::chrono::duration<double, std::milli>(stop - start).count());
  }
  std::sort(times.begin(), times.end());
  if (sink == 0) std::puts("(nothing)");
  return times[times.size() / 2];
}

// The output in pieces, as the program hands them to the save, counted
// instead of written.
double Rewrite(const std::string& content, const ReplaceTable& table) {
  const textswap::CaseMap case_map(platform::UpperCaseInPlace, {});
  return MedianMilliseconds([&] {
    std::int64_t changes = 0;
    std::size_t bytes = 0;
    textswap::RewriteText(content, table, case_map, changes,
                          [&bytes](std::string_view piece) {
                            bytes += piece.size();
                            return true;
                          });
    return bytes + static_cast<std::size_t>(changes);
  });
}

}  // namespace

int main() {
  struct Item {
    const char* name;
    std::string content;
    ReplaceTable table;
  };
  const Item items[] = {
      {"long line 20 MB", work::LongLine(20), work::MakeTable(false, false, 1)},
      {"long line 20 MB, ignore case", work::LongLine(20),
       work::MakeTable(true, false, 1)},
      {"long line 20 MB, whole words", work::LongLine(20),
       work::MakeTable(false, true, 1)},
      {"many candidates 8 MB", work::ManyCandidates(),
       work::MakeTable(false, false, 1)},
      {"many candidates 8 MB, ten pairs", work::ManyCandidates(),
       work::MakeTable(false, false, 10)},
      {"no occurrence 8 MB", work::NoOccurrence(),
       work::MakeTable(false, false, 1)},
      {"French and German 8 MB, Latin-1, ignore case",
       work::Latin1(work::AccentedText()), work::MakeTable(true, false, 1)},
      {"French and German 8 MB, UTF-8, ignore case", work::AccentedText(),
       work::MakeUtf8Table(true, false, 1)},
      {"French and German 8 MB, Latin-1, ignore case, ten pairs",
       work::Latin1(work::AccentedText()), work::MakeTable(true, false, 10)},
      {"French and German 8 MB, UTF-8, ignore case, ten pairs",
       work::AccentedText(), work::MakeUtf8Table(true, false, 10)},
      {"French and German 8 MB, UTF-8, ignore case, whole words",
       work::AccentedText(), work::MakeUtf8Table(true, true, 1)},
  };
  for (const Item& item : items)
    std::printf("%s\t%.2f\n", item.name, Rewrite(item.content, item.table));
  return 0;
}
